/*
 * Keeps the clipboard text in memory unless platform callbacks are installed, in which case reads
 * and writes go to them and the stored text is left untouched.
 */
#include "Engine/Runtime/Clipboard.h"

#include <mutex>

namespace Corvel {
namespace {

struct State
{
    std::mutex Mutex;
    std::string Text;
    std::function<std::string()> Get;
    std::function<void(const std::string&)> Set;
};

State& S()
{
    static State state;
    return state;
}

} // namespace

std::string Clipboard::GetText()
{
    State& s = S();
    std::unique_lock lock(s.Mutex);
    if (auto get = s.Get) {
        // Works on a copy of the callback with the mutex released, so the callback may itself use
        // Clipboard without deadlock.
        lock.unlock();
        return get();
    }
    return s.Text;
}

void Clipboard::SetText(std::string text)
{
    State& s = S();
    std::unique_lock lock(s.Mutex);
    if (auto set = s.Set) {
        lock.unlock();
        set(text);
        return;
    }
    s.Text = std::move(text);
}

// Each direction is routed separately; a null one uses the memory text.
void Clipboard::Internal::SetPlatform(std::function<std::string()> get, std::function<void(const std::string&)> set)
{
    State& s = S();
    std::lock_guard lock(s.Mutex);
    s.Get = std::move(get);
    s.Set = std::move(set);
}

void Clipboard::Internal::Reset()
{
    State& s = S();
    std::lock_guard lock(s.Mutex);
    s.Text.clear();
    s.Get = nullptr;
    s.Set = nullptr;
}

} // namespace Corvel

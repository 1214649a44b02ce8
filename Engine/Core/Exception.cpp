/*
 * Turns an exception pointer into text by rethrowing it and catching it by type, either as the
 * bare message or as the whole chain of inner causes.
 */
#include "Engine/Core/Exception.h"

namespace Corvel {

std::string ExceptionMessage(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception.";
    }
}

std::string ExceptionText(const std::exception_ptr& error)
{
    std::string text;
    std::exception_ptr current = error;
    // Stops after 32 levels however long the chain is; only `Exception` sets `next`, so another
    // type ends it, and a null error gives empty text.
    for (int depth = 0; current && depth < 32; ++depth) {
        std::exception_ptr next;
        if (depth > 0)
            text += "\n ---> ";
        try {
            std::rethrow_exception(current);
        } catch (const Exception& e) {
            text += e.TypeName();
            text += ": ";
            text += e.Message();
            next = e.InnerException();
        } catch (const std::exception& e) {
            text += "std::exception: ";
            text += e.what();
        } catch (...) {
            text += "Unknown exception.";
        }
        current = next;
    }
    return text;
}

} // namespace Corvel

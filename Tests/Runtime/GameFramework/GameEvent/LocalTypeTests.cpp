#include <gtest/gtest.h>

#include "GameFramework/GameEvent/GameEvent.h"

namespace GameEventTestsUnit {
// Sends GameEventTests.cpp's own LocalPayload.
void SendLocalPayload(int id);
} // namespace GameEventTestsUnit

namespace {

struct LocalPayload
{
    int Value = 0;
};

// Types local to two translation units share a name but not an identity: a send of one never reaches
// listeners of the other.
TEST(GameEventLocalTypeTest, TypesOfOneUnitMatchOnlyThemselves)
{
    QEL::EventDispatcher::Internal::Reset();
    int hits = 0;
    QEL::GameEvent::AddEventListener(12, QEL::Action<LocalPayload>(&hits, 0, [&hits](LocalPayload payload) {
        EXPECT_EQ(payload.Value, 5);
        ++hits;
    }));
    GameEventTestsUnit::SendLocalPayload(12);
    EXPECT_EQ(hits, 0);
    QEL::GameEvent::Send(12, LocalPayload{5});
    EXPECT_EQ(hits, 1);
    QEL::EventDispatcher::Internal::Reset();
}

} // namespace

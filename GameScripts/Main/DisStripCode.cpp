#include "GameScripts/Main/DisStripCode.h"

CORVEL_TYPE(DisStripCode, "DisStripCode", Corvel::Component)

void DisStripCode::OnCreate()
{
    // The kinds the game logic alone uses (colliders, collision records, rigid bodies, meshes, mesh
    // renderers, animation clips, curves, events and states, animators) are not part of this engine
    // yet; each one it gains is named here with RegisterType<T>().
}

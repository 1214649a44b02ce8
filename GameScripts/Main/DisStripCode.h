#pragma once
/// Names engine types that only the separately built game logic uses, so that the application keeps
/// them. Here the engine is a shared library that exports every type it has, so the list only
/// documents the intent; `RegisterType` does nothing at run time.

#include "Engine/Scene/Component.h"

class DisStripCode : public Corvel::Component
{
protected:
    void OnCreate() override;

private:
    template <class T>
    void RegisterType()
    {
    }
};

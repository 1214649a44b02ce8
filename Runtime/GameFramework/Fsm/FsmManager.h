#pragma once
/// The state-machine manager (priority 1): owns every machine from creation to destruction and ticks
/// them once per frame over a snapshot, so machines made during a tick start ticking next frame and
/// machines destroyed during it are skipped.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GameFramework/DataStruct/TypeNamePair.h"
#include "GameFramework/Fsm/FsmBase.h"
#include "GameFramework/Fsm/IFsmManager.h"
#include "GameFramework/GameFrameworkModule.h"

namespace QEL {

class FsmManager : public GameFrameworkModule, public IFsmManager
{
public:
    FsmManager() = default;
    ~FsmManager() override = default;

    [[nodiscard]] int Priority() const override { return 1; }

    [[nodiscard]] int Count() const override { return static_cast<int>(m_Order.size()); }

    using IFsmManager::HasFsm;
    [[nodiscard]] bool HasFsm(const Corvel::Type* ownerType) const override;
    [[nodiscard]] bool HasFsm(const Corvel::Type* ownerType, const std::string& name) const override;
    using IFsmManager::GetFsm;
    [[nodiscard]] FsmBase* GetFsm(const Corvel::Type* ownerType) const override;
    [[nodiscard]] FsmBase* GetFsm(const Corvel::Type* ownerType, const std::string& name) const override;
    [[nodiscard]] std::vector<FsmBase*> GetAllFsms() const override;
    void GetAllFsms(std::vector<FsmBase*>* results) const override;
    using IFsmManager::DestroyFsm;
    bool DestroyFsm(const Corvel::Type* ownerType) override;
    bool DestroyFsm(const Corvel::Type* ownerType, const std::string& name) override;
    bool DestroyFsm(FsmBase* fsm) override;

protected:
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;
    void AddFsm(const TypeNamePair& key, FsmBase* fsm) override;

private:
    static TypeNamePair Key(const Corvel::Type* ownerType, const std::string& name);

    std::unordered_map<TypeNamePair, FsmBase*> m_Fsms;
    // Registration order, for listing and ticking.
    std::vector<std::pair<TypeNamePair, FsmBase*>> m_Order;
    std::vector<FsmBase*> m_TempFsms;
};

} // namespace QEL

/*
 * Tests the operation that loads every asset carrying a tag, using a real offline package. A
 * package has to be made the default one before an operation is started, and PackageSystem::Update
 * is then called by hand, so the state can be examined between passes. The package's count of
 * outstanding references shows which handles the operation still holds before and after
 * ReleaseHandle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Packages/PackageAssets.h"
#include "Engine/Packages/PackageSystem.h"
#include "GameFramework/Resource/Operation/LoadAssetsByTagOperation.h"
#include "Tests/Support/PackageFixture.h"
#include "Tests/Support/TempDir.h"

using namespace QEL;
using Corvel::AssetObject;
using Corvel::OperationStatus;
using Corvel::PackageSystem;

namespace {

class LoadAssetsByTagOperationTests : public CorvelTest::PackageFixture
{
protected:
    /// The test package as default package, from `buildin` ("" for its own built-in folder).
    void UsePackage(const std::string& buildin = "")
    {
        auto params = OfflineParams();
        if (!buildin.empty())
            params.BuildinRootDirectory = buildin;
        m_Package = InitPackage(params);
        // A fatal assertion leaves only this helper, not the test that called it. The default
        // package is then not set here.
        ASSERT_TRUE(m_Package->IsInitialized());
        PackageSystem::SetDefaultPackage(m_Package);
    }
    /// Runs scheduler passes by hand until the operation is done; `beforePass` sees the loads as the
    /// operation (first in the pass) will.
    template <class T>
    void Run(LoadAssetsByTagOperation<T>& op, const std::function<void()>& beforePass = nullptr,
             const std::function<void()>& afterPass = nullptr)
    {
        // The bound of 50 passes turns a load that never ends into a failed assertion instead of
        // an endless loop.
        for (int pass = 0; pass < 50 && !op.IsDone(); ++pass) {
            if (beforePass)
                beforePass();
            PackageSystem::Update();
            // Skipped after the pass that finishes the operation, so the callback sees progress
            // values of a running operation only.
            if (afterPass && !op.IsDone())
                afterPass();
        }
        ASSERT_TRUE(op.IsDone());
    }

    std::shared_ptr<Corvel::AssetPackage> m_Package;
};

} // namespace

TEST_F(LoadAssetsByTagOperationTests, TagWithoutAssetsSucceedsInItsFirstUpdate)
{
    UsePackage();
    auto op = std::make_shared<LoadAssetsByTagOperation<AssetObject>>("nothing");
    PackageSystem::StartOperation(op);
    PackageSystem::Update();
    EXPECT_EQ(op->Status(), OperationStatus::Succeed);
    // Success does not imply a progress of 1: with no assets to load the value stays at 0.
    EXPECT_EQ(op->Progress(), 0.0f);
    EXPECT_TRUE(op->AssetObjects().empty());
}

// The tag's three loads run at once; the progress is decided by the first unfinished one (Hero has a
// dependency and finishes last). The handles are held until `ReleaseHandle`, which releases each once.
TEST_F(LoadAssetsByTagOperationTests, LoadsEveryAssetOfTheTag)
{
    UsePackage();
    auto op = std::make_shared<LoadAssetsByTagOperation<AssetObject>>("preload");
    PackageSystem::StartOperation(op);
    // The test takes its own handles to the same three assets to watch when each one finishes.
    // They add three references to the operation's three.
    auto title = m_Package->LoadAssetAsync("Title");
    auto hero = m_Package->LoadAssetAsync("Hero");
    auto config = m_Package->LoadAssetAsync("GameConfig");
    bool sawOneThird = false;
    bool heroPendingOthersDone = false;
    Run(
        *op, [&] { heroPendingOthersDone = title->IsDone() && config->IsDone() && !hero->IsDone(); },
        [&] {
            // Title is first and done, Hero is second and pending, so the progress is 1/3 even
            // though GameConfig, the third, has finished too. Counting finished loads would give
            // 2/3 here.
            if (op->Progress() == 1.0f / 3.0f) {
                sawOneThird = true;
                EXPECT_TRUE(heroPendingOthersDone);
            }
        });
    EXPECT_TRUE(sawOneThird);
    ASSERT_EQ(op->Status(), OperationStatus::Succeed) << op->Error();
    std::vector<std::string> names;
    for (const auto& asset : op->AssetObjects())
        names.push_back(asset->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Title", "Hero", "GameConfig"}));
    EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 6);

    // Only the operation's three references go, from 6 to 3. The second call must leave the count
    // alone, or the test's own handles would lose theirs.
    op->ReleaseHandle();
    EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 3);
    op->ReleaseHandle();
    EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 3);
    EXPECT_TRUE(title->IsValid() && hero->IsValid() && config->IsValid());
}

// The first failure in the handles' order, once every load is done, fails the operation; the handles
// stay held until `ReleaseHandle`.
TEST_F(LoadAssetsByTagOperationTests, FirstFailureFailsTheOperation)
{
    struct Outcome
    {
        OperationStatus Status;
        std::string Error;
        std::size_t Assets;
    };
    // Generic because the operations passed in differ in their asset type. A failed operation
    // still holds three references, one for each tagged asset including the one that failed, and
    // gives them up only on ReleaseHandle.
    const auto run = [this](auto op) {
        PackageSystem::StartOperation(op);
        Run(*op);
        Outcome outcome{op->Status(), op->Error(), op->AssetObjects().size()};
        EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 3);
        op->ReleaseHandle();
        EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 0);
        return outcome;
    };

    {
        SCOPED_TRACE("an asset that is no T");
        UsePackage();
        // Asking for TextAsset makes Hero, second in order, the first asset that does not convert.
        // Title before it does convert, yet the failed operation exposes no assets at all.
        const Outcome o = run(std::make_shared<LoadAssetsByTagOperation<Corvel::TextAsset>>("preload"));
        EXPECT_EQ(o.Status, OperationStatus::Failed);
        EXPECT_EQ(o.Error, "资源类型转换失败：Hero");
        EXPECT_EQ(o.Assets, 0u);
    }
    {
        SCOPED_TRACE("the second load fails");
        // Restarts the package system so that the next package is set up from the altered folder,
        // with nothing left over from the block above.
        PackageSystem::Destroy();
        PackageSystem::Initialize();
        Corvel::Testing::TempDir copy;
        // The files are removed from a copy, which keeps the original test package intact. Without
        // the "prefabs_" files Hero can no longer be loaded.
        std::filesystem::copy(CorvelTest::TestPackage::Get().BuildinDir, copy.Path(), std::filesystem::copy_options::recursive);
        for (const auto& entry : std::filesystem::directory_iterator(copy.Path()))
            if (entry.path().filename().string().starts_with("prefabs_"))
                std::filesystem::remove(entry.path());
        UsePackage(copy.Path());
        // Loads Hero directly to learn the package's own error text, which the operation is
        // expected to pass on unchanged.
        auto hero = m_Package->LoadAssetSync("Hero");
        ASSERT_EQ(hero->Status(), OperationStatus::Failed);
        const std::string error = hero->LastError();
        // Must come before the operation runs, since a handle kept here would raise the counts of
        // 3 and 0 that are checked there.
        hero->Release();
        m_Package->UnloadUnusedAssets(); // a failed load is tried afresh anyway

        const Outcome o = run(std::make_shared<LoadAssetsByTagOperation<AssetObject>>("preload"));
        EXPECT_EQ(o.Status, OperationStatus::Failed);
        EXPECT_EQ(o.Error, error);
        EXPECT_EQ(o.Assets, 0u);
    }
}

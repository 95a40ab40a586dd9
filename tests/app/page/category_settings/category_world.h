#pragma once

// The category pages against the loopback server: Alice (manager) and Bob (member) of "我们家",
// the family and category controllers registered, the ledger's tree loaded as the room holds it.

#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/charge_category_info.h"
#include "app/core/controller/family_categories_source.h"
#include "app/page/category_settings/category_access.h"
#include "app/core/controller/family_controller.h"
#include "tests/app/core/controller/chat/chat_world.h"
#include "tests/support/recording_toast.h"
#include "tests/support/registry_context.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace category_test {

using namespace chat_test;

struct CategoryWorld : ::testing::Test {
    QTemporaryDir dir;
    ChatServer world;
    std::unique_ptr<ChatClient> client = std::make_unique<ChatClient>(world, dir.path());
    std::optional<ScopedService<ChatController>> chatScope;
    std::shared_ptr<FamilyController> families = std::make_shared<FamilyController>(registryFamilyServices());
    std::optional<ScopedService<FamilyController>> familiesScope;
    std::optional<ScopedService<FamilyCategoriesSource>> sourceScope;
    std::optional<ScopedService<ChargeCategoryController>> categoriesScope{
        std::in_place, registryCategoryController()};

    CategoryWorld() {
        client->loadRooms();
        chatScope.emplace(unowned(client->chat.get()));
        useFamilies(world.alice);
        EXPECT_TRUE(runTask(families->loadRemoteFamilies(true)).has_value());
        runTask(families->getFamilyCategories(world.home, true));
    }
    ~CategoryWorld() override {
        categoriesScope.reset();
        sourceScope.reset();
        familiesScope.reset();
        families.reset();
        chatScope.reset();
    }

    // A new family controller for `userId`, registered as the application does.
    void useFamilies(qint64 userId) {
        sourceScope.reset();
        familiesScope.reset();
        families = std::make_shared<FamilyController>(registryFamilyServices());
        familiesScope.emplace(families);
        sourceScope.emplace(std::static_pointer_cast<FamilyCategoriesSource>(families));
        EXPECT_TRUE(runTask(families->init(userId)));
    }

    // What the category screens are opened with: this world's ledgers and category catalogue.
    CategoryServices services() const {
        return CategoryServices{families.get(), categoriesScope ? ServiceRegistry::instance().find<ChargeCategoryController>() : nullptr};
    }

    // The bodies the client sent to `path` (below /api).
    std::vector<Json> sent(const char* path) {
        std::vector<Json> bodies;
        for (const auto& request : world.server.http().requestsTo(std::string("/api") + path)) {
            bodies.push_back(request.json());
        }
        return bodies;
    }

    // The room's split tree.
    ChargeCategoryInfo info() {
        ChargeCategoryInfo split;
        split.update(runTask(families->getFamilyCategories(world.home, false)));
        return split;
    }

    // Settles what the pages started without awaiting.
    static void settle(int ms = 300) { QTest::qWait(ms); }
};

}  // namespace category_test

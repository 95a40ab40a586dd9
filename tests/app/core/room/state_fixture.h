#pragma once

#include "app/core/room/chat_room.h"
#include "tests/app/core/network_api/family_fixture.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/storage/storage_util.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using Json = nlohmann::ordered_json;

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Ledger 12 (detail JSON): members 7 (user 1001 "Alice", manager), 8 (user 1002 "Bob") and 9
// (user 1003 "Carl", removed). `extra` is merged into the detail.
inline FamilyResponseDetail stateDetail(qint64 familyId = 12, const Json& extra = Json::object()) {
    Json json = Json::parse(R"({"familyName":"Home","addTime":"2024/01/01 08:00:00",
        "updateTime":"2024/01/01 08:00:00","members":[
        {"memId":7,"familyId":12,"userId":1001,"name":"Alice","manageFlag":1,"status":1},
        {"memId":8,"familyId":12,"userId":1002,"name":"Bob","manageFlag":2,"status":1},
        {"memId":9,"familyId":12,"userId":1003,"name":"Carl","status":1,"delete":true}]})");
    json["familyId"] = familyId;
    for (const auto& [key, value] : extra.items()) {
        json[key] = value;
    }
    return FamilyResponseDetail::fromMap(json);
}

// Expense root > 餐饮 (expense_food) > 早餐 (expense_food_breakfast), with icon addresses.
inline ChargeResponseCategoryList stateCategories() {
    return ChargeResponseCategoryList::fromMap(Json::parse(R"({"list":[{"type":2,"children":[
        {"categoryKey":"expense_food","categoryName":"餐饮","type":2,"iconUrl":"https://127.0.0.1:9/food.png","children":[
          {"categoryKey":"expense_food_breakfast","categoryName":"早餐","type":2,
           "iconUrl":"https://127.0.0.1:9/breakfast.png"}]}]}]})"));
}

// The user 1001 signed in, Chinese texts, a fake clock in January (Berlin winter: UTC+1), recorded
// toasts and the storage layer on a fresh folder; `restart` reopens the storage from disk.
class StateTest : public FamilyFixture {
protected:
    void SetUp() override {
        FamilyFixture::SetUp();
        signIn(1001);
        ASSERT_TRUE(_dir.isValid());
        runTask(StorageUtil::initAsync(_dir.path()));
    }
    void TearDown() override {
        StorageUtil::shutdown();
        FamilyFixture::TearDown();
    }

    void restart() {
        EXPECT_TRUE(runTask(StorageUtil::flushAll()));
        StorageUtil::shutdown();
        runTask(StorageUtil::initAsync(_dir.path()));
    }

    std::shared_ptr<StorageBase> box(const QString& name) { return runTask(StorageUtil::openAsync(name)); }

    // A room of `familyId` over user 1001's three boxes.
    std::shared_ptr<ChatRoom> room(qint64 familyId = 12) {
        return std::make_shared<ChatRoom>(familyId, box(QStringLiteral("room_values_1001")),
                                          box(QStringLiteral("room_category_1001")),
                                          box(QStringLiteral("room_family_1001")));
    }

    // Delivers what the event bus has queued.
    static void deliverEvents() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

    FakeClock clock{QDateTime(QDate(2024, 1, 15), QTime(12, 0))};
    ScopedRecordingToast toasts;

private:
    QTemporaryDir _dir;
};

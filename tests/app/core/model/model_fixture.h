#pragma once

#include "app/core/model/chat/chat_room_directory.h"
#include "app/core/model/chat/chat_room_info.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "tests/app/core/network_api/family_fixture.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/money/money.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/fake_clock.h"

#include <QHash>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string_view>

using Json = nlohmann::ordered_json;

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

inline QString jsonText(const Json& json) {
    return QString::fromStdString(json.dump());
}

// A ledger room with a detail and a category tree held in memory.
class TestRoom : public ChatRoomInfo {
public:
    explicit TestRoom(qint64 id) : _id(id) {}

    qint64 familyId() const override { return _id; }
    const std::optional<FamilyResponseDetail>& familyDetail() const override { return detail; }
    std::optional<ChargeResponseCategoryItem> findCategory(const std::optional<QString>& key) const override {
        return categories ? ChargeResponseCategoryListExtension::findCategory(*categories, _keys, key) : std::nullopt;
    }
    std::optional<ChargeResponseCategoryItem> getCategoryParentBig(const std::optional<QString>& key) const override {
        return categories ? ChargeResponseCategoryListExtension::getCategoryParent(*categories, key) : std::nullopt;
    }

    std::optional<FamilyResponseDetail> detail;
    std::optional<ChargeResponseCategoryList> categories;

private:
    qint64 _id;
    mutable ChargeCategoryKeyMap _keys;
};

// The registered directory (category icons by web address only) and the rooms a test made, which
// it hands to the readers and screens it tests, and which readers given no room find here.
class TestDirectory : public ChatRoomDirectory {
public:
    const ChatRoomInfo* roomInfo(std::optional<qint64> familyId) const override {
        return familyId ? rooms.value(*familyId).get() : nullptr;
    }
    QHash<qint64, std::shared_ptr<TestRoom>> rooms;
};

// Ledger 12: members 7 (user 1001, "Alice", the signed-in user in most tests), 8 ("Bob") and 9
// (removed, "Carl"); `forbidEdit` sets the rule that others' charges may not be edited.
inline FamilyResponseDetail sampleDetail(bool forbidEdit = false, const char* currency = "CNY") {
    Json json = Json::parse(R"({"familyId":12,"familyName":"Home","addTime":"2024/01/01 08:00:00",
        "updateTime":"2024/01/01 08:00:00","members":[
        {"memId":7,"familyId":12,"userId":1001,"name":"Alice","iconUrl":"https://127.0.0.1:9/a.png","icon":"a","status":1},
        {"memId":8,"familyId":12,"userId":1002,"name":"Bob","status":1},
        {"memId":9,"familyId":12,"userId":1003,"name":"Carl","status":1,"delete":true}]})");
    json["forbidMemberEdite"] = forbidEdit ? 1 : 0;
    json["currency"] = currency;
    return FamilyResponseDetail::fromMap(json);
}

// Expense root > 餐饮 (expense_food) > 早餐 (expense_food_breakfast).
inline ChargeResponseCategoryList sampleCategories() {
    return ChargeResponseCategoryList::fromMap(Json::parse(R"({"list":[{"type":2,"children":[
        {"categoryKey":"expense_food","categoryName":"餐饮","type":2,"children":[
          {"categoryKey":"expense_food_breakfast","categoryName":"早餐","type":2}]}]}]})"));
}

// Currencies, the language and the signed-in user (1001, member 7 of ledger 12) as the ledger
// tests have them, the fake clock, and a directory of the user's rooms; put back after each test.
class ModelTest : public FamilyFixture {
protected:
    void SetUp() override {
        FamilyFixture::SetUp();
        signIn(1001);
    }

    // A room of ledger 12 with the sample detail and categories, kept in the directory's rooms.
    std::shared_ptr<TestRoom> addRoom(bool forbidEdit = false) {
        auto room = std::make_shared<TestRoom>(12);
        room->detail = sampleDetail(forbidEdit);
        room->categories = sampleCategories();
        directory->rooms.insert(12, room);
        return room;
    }

    FakeClock clock{QDateTime(QDate(2024, 5, 1), QTime(12, 0))};
    ScopedService<ChatRoomDirectory> directoryScope{std::make_shared<TestDirectory>()};
    TestDirectory* directory = static_cast<TestDirectory*>(directoryScope.get());
};

inline void PrintTo(const QDateTime& time, std::ostream* out) {
    *out << time.toString(Qt::ISODateWithMs).toStdString();
}

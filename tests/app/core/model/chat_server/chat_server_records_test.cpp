/*
 * Checks how chat server records are read from JSON, written back and turned into text. Most tests
 * parse a small literal, look at the fields read, then compare the written JSON as text, so key
 * order and left-out keys count as much as the values. Other cases feed input that must be
 * refused, or odd input that must be tolerated, which marks how strict each record is. The enum
 * texts depend on a language loaded for the whole process, so the fixture puts it back after each
 * test.
 */
#include "app/core/model/chat_server/chat_response_list.h"
#include "app/core/model/chat_server/sse_response_message_new.h"
#include "common/utils/data_model/record_error.h"
#include "app/generated/l10n.h"
#include "common/utils/locale/locale_messages.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// The ordered JSON type keeps keys in the order they were inserted and dump() adds no spaces, so
// comparing this text also pins the order in which a record writes its fields.
std::string written(const Json& json) {
    return json.dump();
}

// Loads the language for the whole process, not for one test; whatever ran last decides which
// texts later calls return.
void useLanguage(const char* code) {
    LocaleMessages::setup(QString::fromLatin1(code));
    S::load(CatalogueLocale{QString::fromLatin1(code), std::nullopt, std::nullopt});
}

class ChatServerRecords : public ::testing::Test {
protected:
    // Runs also when an assertion ended the test early, so a test that stopped while in English
    // does not leave that language to the next one.
    void TearDown() override { useLanguage("zh"); }
};

// Only the ledger id is required: without the other two keys the record still reads, and they are
// left out on writing, not written as null.
TEST_F(ChatServerRecords, ListNeedsItsLedgerAndWritesOnlyWhatItHolds) {
    const auto list = ChatResponseList::fromMap(Json::parse(R"({"familyId":5})"));
    EXPECT_EQ(list.familyId(), 5);
    EXPECT_FALSE(list.familyStatistics());
    EXPECT_FALSE(list.messageVOList());
    EXPECT_EQ(written(list.toMap()), R"({"familyId":5})");

    // Caught by hand because the message is checked too: it has to name both the class and the
    // missing field. FAIL() reports the case where nothing was thrown.
    try {
        ChatResponseList::fromMap(Json::parse(R"({"messageVOList":[]})"));
        FAIL() << "read without a ledger";
    } catch (const DeserializationError& error) {
        EXPECT_NE(std::string(error.what()).find(
                      R"(Tried to construct class "ChatResponseList" with null for non-nullable field "familyId".)"),
                  std::string::npos)
            << error.what();
    }
}

// The number in the payload is a position in the enum, so reordering its values would change the
// meaning of what is received: 0 is none and 4 is transferFamily.
TEST_F(ChatServerRecords, FamilyChangeTypeByPositionAndItsTexts) {
    const auto changeOf = [](const char* json) {
        return ChatResponseLoadStatusFamilyChangedExtension::familyChangeEnum(
            ChatResponseLoadStatusFamilyChanged::fromMap(Json::parse(json)));
    };
    EXPECT_EQ(changeOf(R"({"familyChangeType":4})"), FamilyChangeTypeEnum::transferFamily);
    EXPECT_EQ(changeOf(R"({"familyChangeType":0})"), FamilyChangeTypeEnum::none);
    // One past the last position, one below the first, and no key at all. Each must give no value,
    // which differs from the real value none at position 0.
    for (const char* outside : {R"({"familyChangeType":5})", R"({"familyChangeType":-1})", R"({"familyId":3})"}) {
        EXPECT_FALSE(changeOf(outside)) << outside;
    }

    struct Case {
        FamilyChangeTypeEnum type;
        const char* zh;
        const char* en;
    };
    // The rows for invited and applyToJoin expect the same Chinese text under both languages, and
    // none expects an empty text under both.
    const Case cases[] = {
        {FamilyChangeTypeEnum::none, "", ""},
        {FamilyChangeTypeEnum::nameChanged, "账本名称", "Account Book Name"},
        {FamilyChangeTypeEnum::invited, "邀请加入", "邀请加入"},
        {FamilyChangeTypeEnum::applyToJoin, "申请加入", "申请加入"},
        {FamilyChangeTypeEnum::transferFamily, "转让账本", "Transfer Account Book"},
    };
    // toText is given only the type, so the language must be loaded before each call; loading both
    // up front would leave only the second in effect.
    for (const Case& c : cases) {
        useLanguage("zh");
        EXPECT_EQ(FamilyChangeTypeEnumExtension::toText(c.type), QString::fromUtf8(c.zh));
        useLanguage("en");
        EXPECT_EQ(FamilyChangeTypeEnumExtension::toText(c.type), QString::fromUtf8(c.en));
    }
}

// Every key is optional here, so an empty object is a valid payload. With only the guid set, msgId
// must not appear in the output at all.
TEST_F(ChatServerRecords, StatusPayloadsReadEmptyAndWriteOnlySetKeys) {
    const auto deleted = ChatResponseLoadStatusDelete::fromMap(Json::object());
    EXPECT_FALSE(deleted.msgId());
    EXPECT_FALSE(deleted.guid());
    const auto byGuid = ChatResponseLoadStatusDelete([](auto& b) { b.guid() = QStringLiteral("g-1"); });
    EXPECT_EQ(written(byGuid.toMap()), R"({"guid":"g-1"})");
}

// Strict means no conversion between types and no loose matching of keys; a key that matches no
// field is skipped without an error.
TEST_F(ChatServerRecords, EventPayloadReadsStrictlyAndWritesInFieldOrder) {
    const auto empty = SseResponseMessageNew::fromMap(Json::object());
    EXPECT_EQ(empty, SseResponseMessageNew());
    EXPECT_FALSE(empty.familyId());
    EXPECT_FALSE(empty.data());

    // The keys come in a different order from the one expected below, with data first and familyId
    // near the end, so the output order can only come from the record.
    const auto event = SseResponseMessageNew::fromMap(Json::parse(
        R"({"data":{"msgId":120,"guid":"g","loadDataType":1,"loadData":{"text":"hi"}},"msgId":120,"senderId":8,
            "familyId":3,"GetsenderDeviceSequence":"x","read":false})"));
    ASSERT_TRUE(event.data());
    EXPECT_EQ(event.data()->loadData()->text(), QStringLiteral("hi"));
    EXPECT_FALSE(event.batchData());
    EXPECT_FALSE(event.getsenderDeviceSequence());  // keys are matched exactly
    // The key with the wrong capital is gone, while read stays although it is false: a field is
    // left out when it is unset, not when its value is false.
    EXPECT_EQ(written(event.toMap()),
              R"({"familyId":3,"senderId":8,"msgId":120,"read":false,"data":{"guid":"g","msgId":120,)"
              R"("loadDataType":1,"loadData":{"text":"hi"}}})");

    // A number given as text is refused, even though "3" could be converted.
    EXPECT_THROW(SseResponseMessageNew::fromMap(Json::parse(R"({"familyId":"3"})")), DeserializationError);
}

// Three server keys go by other names in the record: id is read as dbId, status as serverStatus
// and serverDate as server8DateText. The payload holds a whole message of the same kind, so
// reading and writing have to work recursively.
TEST_F(ChatServerRecords, ServerMessageKeysAndTheChangedMessageInsideItsPayload) {
    const Json json = Json::parse(R"({"id":"db-1","guid":"g","status":2,"serverDate":"2024/05/01 00:10:00",
        "msgId":9,"familyId":12,"memId":7,"addTime":"2024/05/01 00:10:00","version":3,"loadDataType":6,
        "loadData":{"updateMessage":{"id":"db-0","msgId":8,"loadData":{"accountingItem":{"type":2,"money":15.5}},
        "updates":[{"msgId":8,"version":1}]}}})");
    const auto message = ChatResponseSend::fromMap(json);
    EXPECT_EQ(message.dbId(), QStringLiteral("db-1"));
    EXPECT_EQ(message.serverStatus(), 2);
    EXPECT_EQ(message.server8DateText(), QStringLiteral("2024/05/01 00:10:00"));
    const auto& update = message.loadData()->updateMessage();
    ASSERT_TRUE(update);
    EXPECT_EQ((*update)->dbId(), QStringLiteral("db-0"));
    // The JSON holds the number 15.5; it must equal the amount parsed from the text "15.5", with
    // no trace of a binary fraction.
    EXPECT_EQ((*update)->loadData()->accountingItem()->money(), Money::parse(std::string_view("15.5")));
    EXPECT_EQ((*update)->updates()->first().version(), 1);
    // Written back under the server's keys, the nested message included.
    EXPECT_EQ(message.toMap(), ChatResponseSend::fromMap(message.toMap()).toMap());
    EXPECT_EQ(ChatResponseSend::fromMap(message.toMap()), message);
    // The round trips above would still pass if reading and writing both used a wrong key, so the
    // literal server keys are looked up here, also inside the nested message.
    EXPECT_EQ(message.toMap()["status"], 2);
    EXPECT_EQ(message.toMap()["loadData"]["updateMessage"]["id"], "db-0");
}

// A server message writes itself as one log line, also where another record holds it.
TEST_F(ChatServerRecords, ServerMessageTextFormIsOneLineWithNullForWhatIsMissing) {
    struct Case {
        const char* json;
        const char* text;
    };
    // The form is [msgId][serverDate] familyId.memId: type, text. For the first row, ledger 12 and
    // member 7 give "12.7". Index 0 is a real type and prints none, while a message with neither
    // index nor payload prints null as its type.
    const Case cases[] = {
        {R"({"msgId":9,"serverDate":"2024/05/01 00:10:00","familyId":12,"memId":7,"loadDataType":1,
             "loadData":{"text":"lunch"}})",
         "[9][2024/05/01 00:10:00] 12.7: text, lunch"},
        // The type from the payload when the index is none of the types; no text prints null.
        {R"({"msgId":10,"familyId":12,"memId":7,"loadDataType":14,"loadData":{"accountingItem":{}}})",
         "[10][null] 12.7: charge, null"},
        {R"({"loadDataType":0})", "[null][null] null.null: none, null"},
        {R"({})", "[null][null] null.null: null, null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatResponseSend::fromMap(Json::parse(c.json)).toString(), QString::fromUtf8(c.text)) << c.json;
    }

    const auto event = SseResponseMessageNew::fromMap(Json::parse(
        R"({"familyId":3,"data":{"msgId":120,"familyId":3,"memId":8,"loadDataType":1,"loadData":{"text":"hi"}},
            "batchData":[{"msgId":121,"familyId":3,"memId":8,"loadDataType":7}]})"));
    // The event leaves out its own unset fields, such as senderId and msgId, whereas a message
    // inside it prints null for what it lacks. Messages in batchData stand in brackets on one
    // line, and each field ends with a comma, the last one included.
    EXPECT_EQ(event.toString(), QStringLiteral("SseResponseMessageNew {\n"
                                               "  familyId=3,\n"
                                               "  data=[120][null] 3.8: text, hi,\n"
                                               "  batchData=[[121][null] 3.8: statusMessageDelete, null],\n"
                                               "}"));
}

// A null list reads as an empty one and is written as [], so readers of the item need no null
// check. It comes before type although the input has it after.
TEST_F(ChatServerRecords, AccountingItemKeepsAnEmptyImageKeyListAndWritesItFirst) {
    const auto item = ChatResponseSendAccoutingItem::fromMap(Json::parse(R"({"type":2,"imageKeyList":null})"));
    EXPECT_TRUE(item.imageKeyList().isEmpty());
    EXPECT_EQ(written(item.toMap()), R"({"imageKeyList":[],"type":2})");
    // Money must be a JSON number; the leniency towards numeric text in the next test holds for
    // coordinates only.
    EXPECT_THROW(ChatResponseSendAccoutingItem::fromMap(Json::parse(R"({"money":"15"})")), DeserializationError);
}

TEST_F(ChatServerRecords, AccountingItemReadsCoordinatesGivenAsNumbersOrAsNumericText) {
    struct Case {
        const char* location;
        std::optional<double> latitude;
        std::optional<double> longitude;
        std::optional<double> altitude;
    };
    // Text that is no number, such as "" or "east", leaves that coordinate unset and does not fail
    // the whole item. The numbers chosen are exact in binary, so comparing doubles for equality is
    // sound.
    const Case cases[] = {
        {R"({"city":"杭州","latitude":30.25,"longitude":120.5})", 30.25, 120.5, std::nullopt},
        {R"({"city":"杭州","latitude":"30.25","longitude":"120.5","altitude":"-3"})", 30.25, 120.5, -3.0},
        {R"({"city":"杭州","latitude":"","longitude":"east","altitude":null})", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Json json = Json::object();
        json["location"] = Json::parse(c.location);
        const auto item = ChatResponseSendAccoutingItem::fromMap(json);
        ASSERT_TRUE(item.location()) << c.location;
        EXPECT_EQ(item.location()->latitude(), c.latitude) << c.location;
        EXPECT_EQ(item.location()->longitude(), c.longitude) << c.location;
        EXPECT_EQ(item.location()->altitude(), c.altitude) << c.location;
        EXPECT_EQ(item.location()->city(), QStringLiteral("杭州"));
    }
    // Writing keeps the record's own form.
    const auto item = ChatResponseSendAccoutingItem::fromMap(
        Json::parse(R"({"location":{"latitude":"30.25","longitude":"120.5"}})"));
    // Coordinates that came as text go out as plain numbers, so writing does not reproduce the
    // input form.
    EXPECT_EQ(written(item.toMap()["location"]), R"({"latitude":30.25,"longitude":120.5})");
    // Leniency ends at the coordinates: a location that is not an object still fails the read.
    EXPECT_THROW(ChatResponseSendAccoutingItem::fromMap(Json::parse(R"({"location":"here"})")), DeserializationError);
}

}  // namespace

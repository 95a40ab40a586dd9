/*
 * Exercises the storage layer from named boxes down to the rows of the database file. StorageUtil
 * opens boxes by name, writes show in memory at once, and a delayed commit or flushAll carries
 * them to disk. The tests look at both sides: through a box for what the application sees, and
 * through committedRows or a raw connection for what the file holds. Restarting on the same folder
 * shows what survives a run. The fixture's fake clock decides when the delayed commit happens.
 */
#include "common/utils/data_model/record.h"
#include "common/utils/storage/box_storage_item.h"
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/storage_util.h"
#include "common/utils/storage/stored_box.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/task_runner.h"


#include <stdexcept>

// The same field list feeds both the declaring and the implementing macro, so a field added here
// reaches both.
#define NOTE_RECORD_FIELDS(F)    \
    F(QString, title, required) \
    F(qint64, pages, required)  \
    F(QString, remark, optional)
QB_RECORD(NoteRecord, NOTE_RECORD_FIELDS)
QB_RECORD_IMPL(NoteRecord, NOTE_RECORD_FIELDS)

#define AMOUNT_RECORD_FIELDS(F) F(Money, money, required)
QB_RECORD(AmountRecord, AMOUNT_RECORD_FIELDS)
QB_RECORD_IMPL(AmountRecord, AMOUNT_RECORD_FIELDS)

namespace {

using Json = nlohmann::ordered_json;

class BoxStorageTest : public StorageTestBase {
protected:
    // The base set-up comes first, as the storage is then opened on the fixture's folder.
    void SetUp() override {
        StorageTestBase::SetUp();
        runTask(StorageUtil::initAsync(folder()));
    }
    void TearDown() override { StorageUtil::shutdown(); }

    // Another run of the application on the same folder.
    void restart() {
        // Shutting down drops the open boxes, so the next reads have to come from the file.
        StorageUtil::shutdown();
        runTask(StorageUtil::initAsync(folder()));
    }
    std::shared_ptr<StorageBase> open(const QString& name) { return runTask(StorageUtil::openAsync(name)); }
};

TEST_F(BoxStorageTest, OpenListAlwaysEndsWithTheCommonBoxOpenedOnce) {
    // Pairs of names asked for and names expected: nothing gives the common box alone, duplicates
    // are merged, and a common box named in the middle still ends up last.
    const std::vector<std::pair<QStringList, QStringList>> cases = {
        {{}, {QStringLiteral("_common_")}},
        {{QStringLiteral("_common_")}, {QStringLiteral("_common_")}},
        {{QStringLiteral("room_cache_7"), QStringLiteral("_common_"), QStringLiteral("room_cache_7")},
         {QStringLiteral("room_cache_7"), QStringLiteral("_common_")}},
    };
    for (const auto& [names, opened] : cases) {
        // Starts from no open boxes, otherwise names from the previous case would stay in
        // openNames().
        restart();
        runTask(StorageUtil::openListAsync(names));
        EXPECT_EQ(StorageUtil::openNames(), opened) << names.join(',').toStdString();
        EXPECT_NE(StorageUtil::commonBox(), nullptr);
    }
}

TEST_F(BoxStorageTest, CommonBoxBeforeOpeningIsAProgrammingError) {
    // SetUp has initialised the storage, but that alone does not open the common box.
    EXPECT_THROW(StorageUtil::commonBox(), std::logic_error);
    StorageUtil::shutdown();
    // After a shutdown, opening any box is refused in the same way.
    EXPECT_THROW(runTask(StorageUtil::openAsync(QStringLiteral("x"))), std::logic_error);
}

TEST_F(BoxStorageTest, SameNameGivesTheSameBoxEvenWhenOpensOverlap) {
    auto first = open(QStringLiteral("room_values_1"));
    EXPECT_EQ(open(QStringLiteral("room_values_1")), first);

    // Two opens of a new name started before either is awaited: one load, one box, no lost write.
    auto a = StorageUtil::openAsync(QStringLiteral("room_family_1"));
    auto b = StorageUtil::openAsync(QStringLiteral("room_family_1"));
    // Both tasks exist before either is run to its end, so the second request meets an open that
    // may not have finished.
    auto boxA = runTask(std::move(a));
    auto boxB = runTask(std::move(b));
    EXPECT_EQ(boxA, boxB);
    // The writes go through the two pointers separately; after the restart both keys must be
    // there, which two rival copies of the box would not ensure.
    runTask(boxA->write(QStringLiteral("k1"), 1));
    runTask(boxB->write(QStringLiteral("k2"), 2));
    EXPECT_TRUE(runTask(StorageUtil::flushAll()));
    restart();
    auto reopened = open(QStringLiteral("room_family_1"));
    EXPECT_EQ(reopened->read<int>(QStringLiteral("k1")), 1);
    EXPECT_EQ(reopened->read<int>(QStringLiteral("k2")), 2);
}

TEST_F(BoxStorageTest, RecordIsTheSameObjectInTheRunAndItsJsonAfterARestart) {
    auto box = open(QStringLiteral("room_family_3"));
    // Leaves the optional remark unset, so the round trip also covers a field without a value.
    const NoteRecord written([](NoteRecordBuilder& b) {
        b.title() = QStringLiteral("Trip 旅行");
        b.pages() = 12;
    });
    runTask(box->write(QStringLiteral("3_familyDetail"), written));

    const auto sameRun = box->read<NoteRecord>(QStringLiteral("3_familyDetail"));
    ASSERT_TRUE(sameRun.has_value());
    // Within a run the box hands back the very record that was written, without a trip through
    // JSON.
    EXPECT_TRUE(sameRun->isSameInstance(written));
    EXPECT_TRUE(box->read(QStringLiteral("3_familyDetail")).holdsObject());
    EXPECT_FALSE(box->read<NoteRecord>(QStringLiteral("missing")).has_value());

    EXPECT_TRUE(runTask(StorageUtil::flushAll()));
    restart();
    box = open(QStringLiteral("room_family_3"));
    const StorageValue stored = box->read(QStringLiteral("3_familyDetail"));
    // After the restart there is only the stored JSON, from which the typed read builds a new
    // record: equal to the old one but a different instance.
    EXPECT_FALSE(stored.holdsObject());
    EXPECT_EQ(stored.json(), written.toMap());
    const auto afterRestart = box->read<NoteRecord>(QStringLiteral("3_familyDetail"));
    ASSERT_TRUE(afterRestart.has_value());
    EXPECT_EQ(*afterRestart, written);
    EXPECT_FALSE(afterRestart->isSameInstance(written));
}

// An amount with more digits than a double carries is stored with its own digits and read back as
// itself after a restart, by the quick reader of the stored text and from the parsed value alike.
TEST_F(BoxStorageTest, AmountsAreStoredAndReadWithTheirOwnDigits) {
    // Near 10^14 neighbouring doubles are 1/64 apart, so 99999999999999.99 would turn into
    // 99999999999999.984375 on the way through one.
    const char* const amounts[] = {"99999999999999.99", "99999999999999.01", "0.1", "12.5", "-99999999999999.99"};
    auto box = open(QStringLiteral("room_family_4"));
    for (const char* text : amounts) {
        const AmountRecord record([&](AmountRecordBuilder& b) { b.money() = *Money::parse(std::string_view(text)); });
        runTask(box->write(QString::fromLatin1(text), record));
        // The same amount goes in once more as plain JSON, so both ways of writing must produce
        // the same text.
        runTask(box->write(QStringLiteral("json ") + QString::fromLatin1(text), Json(record.toMap())));
    }
    EXPECT_TRUE(runTask(StorageUtil::flushAll()));
    restart();
    box = open(QStringLiteral("room_family_4"));
    for (const char* text : amounts) {
        SCOPED_TRACE(text);
        for (const QString& key : {QString::fromLatin1(text), QStringLiteral("json ") + QString::fromLatin1(text)}) {
            const StorageValue stored = box->read(key);
            // The text is checked before json() is called further down, while the value is still
            // in its stored form.
            ASSERT_TRUE(stored.unparsedText());
            EXPECT_EQ(*stored.unparsedText(), std::string(R"({"money":)") + text + "}");
            // First the quick reader works straight from the text, then the box's typed read does;
            // both must give the original digits.
            const std::optional<AmountRecord> quick = AmountRecord::fromJsonText(*stored.unparsedText());
            ASSERT_TRUE(quick);
            EXPECT_EQ(quick->money().toStdString(), text);
            const auto parsed = box->read<AmountRecord>(key);
            ASSERT_TRUE(parsed);
            EXPECT_EQ(parsed->money().toStdString(), text);
            // Written again from the parsed value, the text is the same.
            EXPECT_EQ(StorageValue(stored.json()).storedText(), std::string(R"({"money":)") + text + "}");
        }
    }
}

TEST_F(BoxStorageTest, ReadsGiveTheKindAskedForOrNull) {
    auto box = open(QStringLiteral("room_cache_5"));
    runTask(box->write(QStringLiteral("activeFamily"), QStringLiteral("12")));
    runTask(box->write(QStringLiteral("families_time"), qint64(1709294400000)));
    runTask(box->write(QStringLiteral("list"), Json::array({1, 2})));

    EXPECT_EQ(box->read<QString>(QStringLiteral("activeFamily")), QStringLiteral("12"));
    // Kinds are not converted into each other: the text "12" is no int, and a number below is no
    // string.
    EXPECT_FALSE(box->read<int>(QStringLiteral("activeFamily")).has_value());
    EXPECT_EQ(box->read<qint64>(QStringLiteral("families_time")), qint64(1709294400000));
    EXPECT_FALSE(box->read<QString>(QStringLiteral("families_time")).has_value());
    EXPECT_EQ(box->read<QVariant>(QStringLiteral("list")).toList().size(), 2);
    EXPECT_TRUE(box->read(QStringLiteral("never written")).isNull());
}

TEST_F(BoxStorageTest, WritesAreCommittedTogetherAfterAShortDelay) {
    auto values = open(QStringLiteral("room_values_9"));
    auto cache = open(QStringLiteral("room_cache_9"));
    runTask(values->write(QStringLiteral("a"), 1));
    runTask(cache->write(QStringLiteral("b"), 2));
    // Replaces the first value of the same key before anything is committed, so the file should
    // only get 3.
    runTask(values->write(QStringLiteral("a"), 3));

    // In memory at once, not yet on disk.
    EXPECT_EQ(values->read<int>(QStringLiteral("a")), 3);
    // The clock has not moved since the writes, so the commit is still waiting.
    EXPECT_TRUE(committedRows(folder()).isEmpty());

    // One delay is enough for both boxes. Rows are looked up as box name, slash, key, and hold the
    // value as JSON text.
    clock.advance(LocalDatabase::kCommitDelayMs);
    const auto rows = committedRows(folder());
    EXPECT_EQ(rows.value(QStringLiteral("room_values_9/a")), QStringLiteral("3"));
    EXPECT_EQ(rows.value(QStringLiteral("room_cache_9/b")), QStringLiteral("2"));

    // flushAll commits at once, without waiting for the timer.
    runTask(values->write(QStringLiteral("a"), 4));
    EXPECT_TRUE(runTask(StorageUtil::flushAll()));
    EXPECT_EQ(committedRows(folder()).value(QStringLiteral("room_values_9/a")), QStringLiteral("4"));
}

TEST_F(BoxStorageTest, FlushAndCloseOfAnUnknownNameDoNothing) {
    // Opens the common box alone, so any further name in the list would have come from the calls
    // below.
    runTask(StorageUtil::openListAsync({}));
    runTask(StorageUtil::flushDb(QStringLiteral("never-opened")));
    runTask(StorageUtil::closeDb(QStringLiteral("never-opened")));
    EXPECT_EQ(StorageUtil::openNames(), QStringList{QStringLiteral("_common_")});
    // Flushing or closing must not load the box as a side effect.
    EXPECT_FALSE(StorageUtil::database()->isBoxLoaded(QStringLiteral("never-opened")));
}

TEST_F(BoxStorageTest, ReopenAfterCloseGivesANewWrapperOverTheSameContent) {
    const QString name = QStringLiteral("room-messages-1-2");
    auto first = open(name);
    runTask(first->write(QStringLiteral("data"), Json::array({"m1", "m2"})));
    // Closing gives up the name and the wrapper; the content is expected to stay available.
    runTask(StorageUtil::closeDb(name));
    EXPECT_FALSE(StorageUtil::openNames().contains(name));

    auto second = open(name);
    // The first wrapper is still held, so the new one cannot happen to get the same address.
    EXPECT_NE(second, first);
    // No time has passed on the clock, yet the write made before the close is already visible.
    EXPECT_EQ(second->read(QStringLiteral("data")).json(), Json::array({"m1", "m2"}));
    // The closed box's pending write still reaches the disk.
    clock.advance(LocalDatabase::kCommitDelayMs);
    EXPECT_EQ(committedRows(folder()).value(name + QStringLiteral("/data")), QStringLiteral("[\"m1\",\"m2\"]"));
}

TEST_F(BoxStorageTest, AnUnreadableRowReadsAsNullAndTheRestOfTheBoxLoads) {
    auto box = open(QStringLiteral("room_category_4"));
    runTask(box->write(QStringLiteral("good"), 1));
    runTask(box->write(QStringLiteral("bad"), 2));
    runTask(box->write(QStringLiteral("deep"), 3));
    // The rows must be in the file by now, because the UPDATE statements below can only change
    // rows that exist.
    StorageUtil::shutdown();
    {
        // The block closes the raw connection before the storage opens the file again.
        RawConnection db(folder());
        ASSERT_EQ(db.exec("UPDATE box_entries SET value = '{broken' WHERE key = 'bad'"), QString());
        // 300 nested arrays are well-formed JSON, so this row tests the depth limit and not the
        // syntax check.
        const std::string deep = std::string(300, '[') + std::string(300, ']');
        const std::string update = "UPDATE box_entries SET value = '" + deep + "' WHERE key = 'deep'";
        ASSERT_EQ(db.exec(update.c_str()), QString());
    }

    // Has to be in place before the storage starts again, so that messages from loading are
    // caught.
    ScopedRecordingLog log;
    runTask(StorageUtil::initAsync(folder()));
    box = open(QStringLiteral("room_category_4"));
    EXPECT_EQ(box->read<int>(QStringLiteral("good")), 1);
    EXPECT_TRUE(box->read(QStringLiteral("bad")).isNull());
    EXPECT_TRUE(box->read(QStringLiteral("deep")).isNull());
    // The two rows fail for different reasons, and each is reported once, not again on every read.
    EXPECT_EQ(log->matching(QStringLiteral("is not JSON")).size(), 1);
    EXPECT_EQ(log->matching(QStringLiteral("nests deeper")).size(), 1);
}

TEST_F(BoxStorageTest, KeysWrittenOverLoadedRowsHideThemAndEveryKeyIsCountedOnce) {
    auto box = open(QStringLiteral("room_values_2"));
    for (const char* key : {"b", "a", "c", "日记"}) {
        runTask(box->write(QString::fromUtf8(key), QString::fromUtf8(key)));
    }
    // Without a flush first: the keys expected below depend on the shutdown having written them
    // out.
    restart();
    box = open(QStringLiteral("room_values_2"));
    // One key covers a loaded row and one is new, so four loaded rows and two writes make five
    // keys, not six.
    runTask(box->write(QStringLiteral("a"), QStringLiteral("a2")));
    runTask(box->write(QStringLiteral("d"), QStringLiteral("d")));

    // Reaches the box beneath the wrapper, since the counts and key list are checked there.
    auto* stored = static_cast<BoxStorageItem*>(box.get())->box().get();
    EXPECT_EQ(stored->size(), 5);
    QStringList keys = stored->keys();
    // Sorted so that the comparison does not depend on the order in which keys() lists them.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                 QString::fromUtf8("日记")}));
    EXPECT_EQ(box->read<QString>(QStringLiteral("a")), QStringLiteral("a2"));
    EXPECT_EQ(box->read<QString>(QString::fromUtf8("日记")), QString::fromUtf8("日记"));
    EXPECT_TRUE(stored->contains(QStringLiteral("c")));
    EXPECT_FALSE(stored->contains(QStringLiteral("e")));

    EXPECT_TRUE(runTask(StorageUtil::flushAll()));
    const auto rows = committedRows(folder());
    EXPECT_EQ(rows.value(QStringLiteral("room_values_2/a")), QStringLiteral("\"a2\""));
    // A key and value outside ASCII must reach the file unchanged, with the value in JSON quotes.
    EXPECT_EQ(rows.value(QStringLiteral("room_values_2/") + QString::fromUtf8("日记")), QString::fromUtf8("\"日记\""));
}

// flushAll says whether what is pending reached the file: committed, kept in memory because the file
// is not in use this run, or written to a box whose database is gone.
TEST_F(BoxStorageTest, FlushAllReportsChangesThatCannotReachTheFile) {
    auto box = open(QStringLiteral("room_values_3"));
    runTask(box->write(QStringLiteral("k"), 1));
    EXPECT_TRUE(runTask(StorageUtil::flushAll()));

    // A new folder whose file cannot grow (a full disk): the run keeps its data in memory only.
    StorageUtil::shutdown();
    QTemporaryDir full;
    auto database = LocalDatabase::forFolder(full.path(), {50, 1});
    // The rest of the test means nothing if the database could use its file, so it stops here in
    // that case.
    ASSERT_FALSE(database->isPersistent());
    runTask(StorageUtil::initAsync(full.path()));
    box = open(QStringLiteral("room_values_3"));
    runTask(box->write(QStringLiteral("k"), 2));
    // Asked twice because a failed flush must not forget what is pending: the second call has to
    // report the same error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto flushed = runTask(StorageUtil::flushAll());
        ASSERT_FALSE(flushed);
        EXPECT_NE(flushed.error().indexOf(QStringLiteral("database or disk is full")), -1)
            << flushed.error().toStdString();
    }
    // The value stays readable for the run although it never reached the file.
    EXPECT_EQ(box->read<int>(QStringLiteral("k")), 2);

    // The storage layer let go while a screen still holds a box.
    StorageUtil::shutdown();
    // The test holds a reference of its own, so the shutdown alone would not let the database go.
    database.reset();
    // The write itself is still accepted; the loss shows when save() is asked to carry it to disk,
    // and there as an exception instead of a returned error.
    runTask(box->write(QStringLiteral("k"), 3));
    EXPECT_THROW(runTask(box->save()), std::runtime_error);
}

}  // namespace

/*
 * Checks the English and Chinese text tables and the way a locale picks one of them. A load
 * resolves the locale's name, stores it as the process-wide default and makes a new S instance
 * current; accessors and key lookups then read the table for that default, with English as the
 * fallback. Because this state is shared, tests that expect a certain language load it themselves,
 * and the first test only has meaning while nothing has been loaded. The remaining tests cover the
 * delegate that accepts locales, the instance found through a widget's parents, and the wording of
 * the English texts.
 */
#include "app/generated/l10n.h"
#include "app/generated/messages_all.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The catalogue's keys: the shared texts of statistics, settlement, charges, ledgers, members and the
// account screens...
const char16_t* const kCatalogueKeys[] = {
    u"aaShare", u"aaShareBackPayedPublic", u"aaShareBackPayedRelated", u"aaShareBalanced", u"aaShareContinue",
    u"aaShareDebtTotal", u"aaShareIncomeNoReceiver", u"aaShareIncomePublic", u"aaShareIncomeRelated",
    u"aaShareIncomeTotal", u"aaShareLastReceived", u"aaShareModeBalance", u"aaShareModeBalanceRule",
    u"aaShareModeCashier", u"aaShareModeCashierRule", u"aaSharePayMethod", u"aaSharePayPublic",
    u"aaSharePayRelated", u"aaSharePayTotal", u"aaSharePayedStatistics", u"aaSharePayedTotal",
    u"aaSharePayerToTransfer", u"aaSharePrePaid", u"aaSharePrePaidaaShareExpenseNoPayer",
    u"aaSharePrepaidModeWarning", u"aaSharePrepaidPublic", u"aaSharePrepaidRelated", u"aaShareToPay",
    u"aaShareToRefund", u"accountChatsBackgroud", u"accountCurrency", u"accountMoney",
    u"accountStatisticsRangeType", u"accountTimeZone", u"accountTimeZoneWarning", u"accountingCustomized",
    u"accountingCustomizedTips", u"accountingTemplate", u"addFamily", u"addFamilyRole", u"addFamilyRolePrompt",
    u"admin", u"appStoreReview", u"applyJoinFamilyPrompt", u"authenticate", u"authenticateDesc",
    u"authenticateUnlock", u"balance", u"changeFamilyRole", u"charge1stCategory", u"chargeAddTime",
    u"chargeCategories", u"chargeCategory", u"chargeChangeLogs", u"chargeChart", u"chargeCreator",
    u"chargeCurrency", u"chargeExpression", u"chargeKind", u"chargeList", u"chargeMembers", u"chargeMoney",
    u"chargeMoneyMax", u"chargeMoneyMin", u"chargeOne", u"chargePreference", u"chargeProject", u"chargeShop",
    u"chargeTime", u"chargeTodos", u"chargeWeather", u"chargeWeatherDew", u"chargeWeatherHumidity",
    u"chargeWeatherPressure", u"chargeWeatherRain1H", u"child", u"chooseIconImage", u"chooseRole",
    u"copyToClipboard", u"creatorsPhone", u"deleteAccountBook", u"deletedCharges", u"disBindUser",
    u"downloadAndroidAPP", u"downloadApp", u"downloadIosApp", u"downloadWindowApp", u"expense",
    u"expenseShort", u"exportAccountFile", u"exportCSVDesc", u"exportCharges", u"exportEmailDesc",
    u"familyAllMembers", u"familyManagerPhoneNumber", u"familyMemberDeletePrompt", u"familyMemberRemoveTitle",
    u"familyRemoveManagerError", u"familyRemoveMemeber", u"family_manage_flag_child",
    u"family_manage_flag_manager", u"family_manage_flag_relative", u"family_manage_invite_record",
    u"family_manage_invite_record_join_time", u"family_manage_invite_record_name",
    u"family_manage_invite_record_status", u"family_manage_invite_record_time", u"family_manage_privilege",
    u"family_member_status_accepted", u"family_member_status_added", u"family_member_status_inviting",
    u"family_member_status_notInvited", u"family_member_status_rejected", u"family_member_type_family",
    u"family_member_type_friend", u"family_member_type_virtual", u"foreignCurrency", u"gotoToday",
    u"hideStatisticsExpense", u"hideStatisticsIncome", u"holdToTalk", u"income", u"incomeShort",
    u"inputFamilyRole", u"inputManagerPhoneCodeHint", u"inputManagerPhoneNumber", u"inviteMessageSkip",
    u"inviteNow", u"joinTheFamily", u"localChargeSetting", u"localTime", u"lockedAccountBook",
    u"memberChargeSetting", u"memberType", u"networkConnecting", u"networkError", u"networkFailed",
    u"noLocatingPermission", u"optionForbidMemberEditCategory", u"optionForbidMemberEditOthersCharge",
    u"optionForbidMemberInviteNew", u"phoneNumber", u"relative", u"showStatisticsChart", u"sortFamily",
    u"statisticsCategory1", u"statisticsCategory2", u"statisticsCreator", u"statisticsMember",
    u"statisticsPayerReceiverShare", u"statisticsTime", u"tabMineDesc", u"timeZone", u"trackingStatusDenied",
    u"transferAccountBook", u"unableToSendBlankMessage", u"userCoverChange", u"viewFamilyRole",
};

// Keys in the tables without an accessor: nothing reads them, yet they answer when looked up.
const char16_t* const kUnreadKeys[] = {
    u"accountMoney", u"chargeCurrency", u"chargeMembers", u"chargeProject", u"chargeShop", u"chargeWeatherRain1H",
    u"family_manage_flag_child", u"family_manage_flag_manager", u"family_manage_flag_relative",
    u"family_manage_invite_record", u"family_member_status_accepted",
};

// Builds a locale from plain literals for the case tables below.
CatalogueLocale locale(const char* language, std::optional<const char*> region = std::nullopt) {
    CatalogueLocale result;
    result.languageCode = QString::fromLatin1(language);
    // A missing region leaves countryCode as it was constructed, while "" assigns an empty one.
    // The two are kept apart because tests cover both: locale("zh") and locale("zh", "") must each
    // load as "zh".
    if (region) {
        result.countryCode = QString::fromLatin1(*region);
    }
    return result;
}

// Any key, read or not, through the same lookup the accessors use.
QString lookUp(QStringView key) {
    // The first argument is the text to fall back on. The marker is unlike any real text, so
    // getting it back tells that the key was not found.
    return intl::lookupMessage(QStringLiteral("<missing>"), key);
}

// Joins several key arrays into one set. A raw pointer carries no length, so the sizes come in a
// second list, matched by position; it needs an entry for each range. Duplicates collapse, which
// lets a caller find them by comparing the set's size with the array's.
QSet<QString> keySet(std::initializer_list<const char16_t* const*> ranges, std::initializer_list<std::size_t> sizes) {
    QSet<QString> set;
    auto size = sizes.begin();
    for (const char16_t* const* range : ranges) {
        for (std::size_t i = 0; i < *size; ++i) {
            set.insert(QString::fromUtf16(range[i]));
        }
        // Steps on together with the range; otherwise the next array would be read with this one's
        // length.
        ++size;
    }
    return set;
}

}  // namespace

// Runs first in this program: nothing has loaded the catalogue yet.
TEST(CatalogueTest, ReadBeforeTheFirstLoadAnswersInEnglish) {
    // A filter, a shuffle or a repeated run can put another load first. The default locale is then
    // set and the unloaded state cannot be brought back, so the test is skipped instead of
    // failing.
    if (!intl::defaultLocale().isEmpty()) {
        GTEST_SKIP() << "another test loaded the catalogue first";
    }
    const auto unloaded = S::current();
    ASSERT_NE(unloaded, nullptr);
    EXPECT_EQ(unloaded->chargeTime(), QStringLiteral("Charge Time"));
    // Reading before any load gives one lasting instance, not a new one at each call.
    EXPECT_EQ(S::current(), unloaded);
    // A load replaces that instance, and current() follows to the new one at once, as the Chinese
    // text shows.
    EXPECT_NE(S::load(locale("zh")), unloaded);
    EXPECT_EQ(S::current()->chargeTime(), QStringLiteral("收支时间"));
}

// Ties together four things that must change in step: the key list above, both tables, the total
// QB_CATALOGUE_KEY_COUNT and the list of accessors.
TEST(CatalogueTest, BothTablesHoldTheSameKeys) {
    ASSERT_EQ(std::size(kCatalogueKeys), 158u);
    const QSet<QString> catalogue = keySet({kCatalogueKeys}, {std::size(kCatalogueKeys)});
    // A key listed twice would keep the array at 158 but shrink the set, so both sizes are
    // checked.
    ASSERT_EQ(catalogue.size(), 158) << "a key listed twice";
    // Beyond the catalogue's own keys the application adds its texts; both languages must hold each one.
    const QStringList english = messagesEn().keys();
    const QStringList chinese = messagesZh().keys();
    // Compared as sets, so a difference here means a key missing from one language and not a
    // matter of order.
    EXPECT_EQ(QSet<QString>(english.begin(), english.end()), QSet<QString>(chinese.begin(), chinese.end()));
    for (const MessageLookup* table : {&messagesEn(), &messagesZh()}) {
        const QStringList keys = table->keys();
        // Only containment is asked for, because the tables hold more than the 158 keys; the line
        // below pins the full number.
        EXPECT_TRUE(QSet<QString>(keys.begin(), keys.end()).contains(catalogue)) << table->localeName().toStdString();
        EXPECT_EQ(table->size(), QB_CATALOGUE_KEY_COUNT);
        // Ascending code-unit order, which the binary search relies on.
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << table->localeName().toStdString();
    }
    // Each accessor in the macro list expands to one increment. The total has to be the key count
    // less the 11 entries of kUnreadKeys, so a key that gains an accessor must also leave that
    // list.
    int accessors = 0;
#define QB_COUNT(key, english) ++accessors;
    QB_CATALOGUE_ACCESSORS(QB_COUNT)
#undef QB_COUNT
    EXPECT_EQ(accessors, QB_CATALOGUE_KEY_COUNT - int(std::size(kUnreadKeys)));
}

// The texts are compared exactly as they stand, spelling and punctuation included, so a change of
// wording belongs in the table and here together. familyChangeInvited has the same Chinese text in
// both columns.
TEST(CatalogueTest, TextsLetterForLetterInBothLanguages) {
    const struct {
        const char16_t* key;
        const char* en;
        const char* zh;
    } cases[] = {
        {u"aaShare", "AAShare", "AA分账"},
        {u"aaSharePayMethod", "Tranfer Methods", "支付方案"},
        {u"aaSharePayedStatistics", "Payed/Received Statistics", "预付账目统计"},
        {u"aaSharePrePaidaaShareExpenseNoPayer", "No Payers' Expense", "无付款人支出"},
        {u"charge1stCategory", "1stCategory", "一级分类"},
        {u"holdToTalk", "Hold to Talk", "按住 说话"},
        {u"incomeShort", "Inc", "收入"},
        {u"expenseShort", "Exp", "支出"},
        {u"income", "Income", "收入"},
        {u"expense", "Expense", "支出"},
        {u"gotoToday", "now", "今"},
        {u"optionForbidMemberInviteNew", "Forbit members inviting new members", "仅允许群主/管理员邀请新成员"},
        {u"familyRemoveManagerError", "Your can't delete the account's owner.", "不可以删除账本的管理员。"},
        {u"applyJoinFamilyPrompt", "Apply sended. Waiting for admin's processing.", "申请加入账本成功，快去看看吧"},
        {u"downloadWindowApp", "Download Window app", "下载Window应用"},
        {u"accountChatsBackgroud", "Chat Background", "聊天背景"},
        {u"child", "family", "家人"},
        {u"relative", "friend", "朋友"},
        {u"family_manage_flag_child", "account", "账"},
        {u"family_manage_flag_manager", "admin", "管"},
        {u"family_manage_flag_relative", "friend", "友"},
        {u"networkConnecting", "Connecting...", "网络连接中……"},
        {u"networkError", "Network error. Please try later.", "网络异常，请点击重新加载或检查网络"},
        {u"chargeWeatherRain1H", "Rain 1H", "1小时降水"},
        {u"tabMineDesc", "Account book %d, day %s", "账本%d 已记账%s天"},
        {u"accountTimeZoneWarning",
         "The time zone for this account book %s is different with the device's time zone %s, which may cause "
         "problems with which day a certain charge belongs to.",
         "账本时区%s与设备时区%s不一致，这可能导致您在理解某条记账该属于哪一天出现问题。"},
        {u"none", "none", "无"},
        {u"statisticsRangeMonthShort", "mo", "月"},
        {u"chargePanelCashier", "Cashier", "收付款人"},
        {u"chargeShopPrefix", "at ", "在"},
        {u"verifyCodeTooOften", "Try get phone code too buzy.", "获取手机码下码过于频繁"},
        {u"placeholderNote", "The %s screen is on its way.", "“%s”页面正在建设中，敬请期待。"},
        {u"familyChangeInvited", "邀请加入", "邀请加入"},
    };
    // Chinese comes last on purpose of the checks after the loop: they read the language that the
    // final load left in force.
    for (const char* language : {"en", "zh"}) {
        S::load(locale(language));
        const bool zh = QLatin1String(language) == QLatin1String("zh");
        for (const auto& c : cases) {
            EXPECT_EQ(lookUp(c.key), QString::fromUtf8(zh ? c.zh : c.en))
                << language << " " << QString::fromUtf16(c.key).toStdString();
        }
    }
    // Accessors and the key lookup agree.
    EXPECT_EQ(S::current()->family_member_status_added(), QStringLiteral("已加入"));
    EXPECT_EQ(S::current()->aaSharePayMethod(), QStringLiteral("支付方案"));
    // Keys nothing reads still answer in both languages.
    for (const char16_t* key : kUnreadKeys) {
        // Two conditions for each unread key: it is found at all, and, with Chinese in force, its
        // text differs from the English one, so it did not come from the fallback.
        EXPECT_NE(lookUp(key), QStringLiteral("<missing>")) << QString::fromUtf16(key).toStdString();
        EXPECT_NE(lookUp(key), *messagesEn().find(key)) << QString::fromUtf16(key).toStdString();
    }
}

// Reads the tables directly, so the language loaded by an earlier test does not matter here.
TEST(CatalogueTest, LongTextsKeepTheirLines) {
    const struct {
        const char16_t* key;
        int enLines;
        int zhLines;
    } cases[] = {
        {u"aaShareModeBalanceRule", 6, 6},
        {u"aaShareModeCashierRule", 7, 7},
        {u"aaSharePrepaidModeWarning", 2, 2},
    };
    for (const auto& c : cases) {
        const QString en = *messagesEn().find(c.key);
        const QString zh = *messagesZh().find(c.key);
        // Splitting gives one piece more than there are line breaks: six lines mean five breaks. A
        // break at the very end would add an empty piece, which is why the check below rules it
        // out.
        EXPECT_EQ(en.split(QLatin1Char('\n')).size(), c.enLines) << QString::fromUtf16(c.key).toStdString();
        EXPECT_EQ(zh.split(QLatin1Char('\n')).size(), c.zhLines) << QString::fromUtf16(c.key).toStdString();
        EXPECT_FALSE(en.endsWith(QLatin1Char('\n')) || zh.endsWith(QLatin1Char('\n')));
        // Lines are parted by a bare line feed; a carriage return would stay stuck to the end of
        // each piece after the split.
        EXPECT_FALSE(en.contains(QLatin1Char('\r')) || zh.contains(QLatin1Char('\r')));
    }
    const QStringList cashierZh = messagesZh().find(u"aaShareModeCashierRule")->split(QLatin1Char('\n'));
    EXPECT_EQ(cashierZh.first(), QStringLiteral("计算规则："));
    // The Chinese rules have a seventh rule on the sixth rule's line.
    EXPECT_TRUE(cashierZh.last().startsWith(QStringLiteral("6. 以此记算每人预付款项")));
    // The seventh rule follows the sixth one's full stop directly, so the Chinese text has seven
    // lines like the English: a heading and then lines numbered 1 to 6.
    EXPECT_TRUE(cashierZh.last().contains(QStringLiteral("。7. 需补缴的成员")));
    const QStringList cashierEn = messagesEn().find(u"aaShareModeCashierRule")->split(QLatin1Char('\n'));
    EXPECT_EQ(cashierEn.last(), QStringLiteral("6. Use this to calculate each person’s prepayment, paid amount, and payable amount."));
    // Index 4 is the fifth line. The heading takes index 0, so a rule's number equals its index.
    EXPECT_EQ(messagesZh().find(u"aaShareModeBalanceRule")->split(QLatin1Char('\n')).at(4),
              QStringLiteral("4. 需补缴的成员，应补缴后记录为收入，进行找平"));
}

// Each case gives the name that becomes the default and a text that shows which table answers. The
// name keeps the region and script asked for, while the table is chosen more loosely: "zh_Hant_TW"
// reads the Chinese table and "fr_FR" stays the default although its texts are English. A
// lower-case region is raised, "cn" to "CN".
TEST(CatalogueTest, LoadResolvesTheLocaleName) {
    const struct {
        CatalogueLocale locale;
        const char* defaultName;
        const char* chargeTime;
    } cases[] = {
        {locale("zh", "CN"), "zh_CN", "收支时间"},
        {locale("en", "US"), "en_US", "Charge Time"},
        {locale("zh", ""), "zh", "收支时间"},  // an empty region loads by the language alone
        {locale("en", ""), "en", "Charge Time"},
        {locale("zh", "cn"), "zh_CN", "收支时间"},
        {locale("zh"), "zh", "收支时间"},
        {locale("fr"), "fr", "Charge Time"},
        {locale("fr", "FR"), "fr_FR", "Charge Time"},
        {{QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW")}, "zh_Hant_TW", "收支时间"},
    };
    for (const auto& c : cases) {
        // Taken before the load, to compare the instances and to read the old one again
        // afterwards.
        const auto before = S::current();
        const auto loaded = S::load(c.locale);
        const std::string label = c.locale.localeName().toStdString();
        EXPECT_EQ(S::current(), loaded) << label;
        // Holds even when two cases in a row share a name, as "zh" does with an empty region and
        // with none: loads are not cached by locale.
        EXPECT_NE(loaded, before) << label << ": every load makes a new instance";
        EXPECT_EQ(intl::defaultLocale(), QLatin1String(c.defaultName)) << label;
        EXPECT_EQ(loaded->chargeTime(), QString::fromUtf8(c.chargeTime)) << label;
        // An older instance reads the same tables: the language is the last load's.
        EXPECT_EQ(before->chargeTime(), QString::fromUtf8(c.chargeTime)) << label;
    }
}

// Chinese is loaded first so that the English answers below can only come from the fallback and
// not from an English load left over by another test.
TEST(CatalogueTest, LocaleWithoutATableAnswersEveryAccessorInEnglish) {
    S::load(locale("zh", "CN"));
    const auto zh = S::current();
    EXPECT_EQ(zh->aaShare(), QStringLiteral("AA分账"));
    const auto fr = S::load(locale("fr"));
    EXPECT_NE(fr, zh);
    // The unsupported name is still stored as the default; it is not swapped for "en".
    EXPECT_EQ(intl::defaultLocale(), QStringLiteral("fr"));
    // Each accessor's own English text is the English table's text.
#define QB_CHECK_ENGLISH(key, english)                                          \
    EXPECT_EQ(fr->key(), QStringLiteral(english)) << #key;                      \
    EXPECT_EQ(*messagesEn().find(u"" #key), QStringLiteral(english)) << #key;
    // Expands to two checks for each accessor: its answer under "fr" and the English table's entry
    // both have to equal the literal in the macro list. This keeps the fallback text in the
    // accessor and the text in the table from drifting apart.
    QB_CATALOGUE_ACCESSORS(QB_CHECK_ENGLISH)
#undef QB_CHECK_ENGLISH
}

// The result tells whether the name leads to a known table. Region, separator and letter case do
// not get in the way: "zh_CN" and "en-gb" both succeed through their language.
TEST(CatalogueTest, MessagesRegisterOnlyForKnownLanguages) {
    EXPECT_TRUE(intl::initializeMessages(QStringLiteral("zh_CN")));
    EXPECT_TRUE(intl::initializeMessages(QStringLiteral("en")));
    EXPECT_TRUE(intl::initializeMessages(QStringLiteral("en-gb")));
    EXPECT_FALSE(intl::initializeMessages(QStringLiteral("fr")));
    EXPECT_FALSE(intl::initializeMessages(QString()));
    // The canonical form uses an underscore and an upper-case region; a name with only a language
    // comes back as it was.
    EXPECT_EQ(intl::canonicalizedLocale(QStringLiteral("zh-cn")), QStringLiteral("zh_CN"));
    EXPECT_EQ(intl::canonicalizedLocale(QStringLiteral("en")), QStringLiteral("en"));
    EXPECT_EQ(intl::shortLocale(QStringLiteral("zh_CN")), QStringLiteral("zh"));
    // An exact search does no shortening. The table is kept under "zh", so "zh_CN" finds nothing
    // here although it registered above; getting from one to the other is the work of shortLocale.
    EXPECT_EQ(intl::findExact(QStringLiteral("zh_CN")), nullptr);
    // Compares addresses: the registered table is the very object messagesZh() returns, not a
    // copy.
    EXPECT_EQ(intl::findExact(QStringLiteral("zh")), &messagesZh());
}

// The lookup does no formatting, so the markers have to arrive intact for whoever fills them in.
TEST(CatalogueTest, PlaceholdersComeBackUntouched) {
    for (const char* language : {"zh", "en"}) {
        const auto s = S::load(locale(language));
        EXPECT_EQ(s->accountTimeZoneWarning().count(QStringLiteral("%s")), 2) << language;
        EXPECT_EQ(s->tabMineDesc().count(QStringLiteral("%d")), 1) << language;
        EXPECT_EQ(s->tabMineDesc().count(QStringLiteral("%s")), 1) << language;
        // Printf-style markers take their arguments in order of appearance. A translation that put
        // %s before %d would pair the values with the wrong markers, so both languages must keep
        // the number first.
        EXPECT_LT(s->tabMineDesc().indexOf(QStringLiteral("%d")), s->tabMineDesc().indexOf(QStringLiteral("%s")));
    }
}

// Support is decided by the language code alone, so a region the tables do not know, such as TW or
// GB, is accepted, and an empty language is refused.
TEST(CatalogueTest, DelegateSupportsEnglishAndChineseWhateverTheRegion) {
    const AppLocalizationDelegate delegate;
    for (const CatalogueLocale& supported : {locale("zh"), locale("zh", "CN"), locale("zh", "TW"), locale("zh", ""),
                                             locale("en"), locale("en", "GB")}) {
        EXPECT_TRUE(delegate.isSupported(supported)) << supported.localeName().toStdString();
    }
    for (const CatalogueLocale& unsupported : {locale("fr"), locale("fr", "FR"), locale("ja", "JP"), locale("")}) {
        EXPECT_FALSE(delegate.isSupported(unsupported)) << unsupported.localeName().toStdString();
    }
    EXPECT_TRUE(delegate.isSupported(QLocale(QLocale::Chinese, QLocale::Taiwan)));
    EXPECT_FALSE(delegate.isSupported(QLocale(QLocale::French)));
    // A delegate made anew gives no reason to reload the texts.
    EXPECT_FALSE(delegate.shouldReload(AppLocalizationDelegate()));
    // Asserted before the entries are read by index. Their order is fixed as well: English first,
    // then Chinese.
    ASSERT_EQ(AppLocalizationDelegate::supportedLocales().size(), 2);
    EXPECT_EQ(AppLocalizationDelegate::supportedLocales().at(0).localeName(), QStringLiteral("en"));
    EXPECT_EQ(AppLocalizationDelegate::supportedLocales().at(1).localeName(), QStringLiteral("zh"));

    // Qt's locales load by the name the catalogue expects: the language alone unless the region differs
    // from the one Qt assumes.
    EXPECT_EQ(CatalogueLocale::fromQLocale(QLocale(QLocale::Chinese)).localeName(), QStringLiteral("zh"));
    // The United Kingdom is not the region Qt assumes for English, so it stays in the name.
    EXPECT_EQ(CatalogueLocale::fromQLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)).localeName(),
              QStringLiteral("en_GB"));
    // Loading through the delegate changes the same process-wide default as S::load. Qt fills in a
    // region for plain English, yet the name stored is "en", by the rule above.
    delegate.load(QLocale(QLocale::English));
    EXPECT_EQ(intl::defaultLocale(), QStringLiteral("en"));
    EXPECT_EQ(S::current()->chargeTime(), QStringLiteral("Charge Time"));
}

// S::of climbs from a widget through its parents and takes the first instance provided, here
// label, page, root. stray has no parent and nothing provided, so it stands for a widget outside
// the tree.
TEST(CatalogueTest, WidgetsFindTheCatalogueTheRootHolds) {
    QWidget root;
    auto* page = new QWidget(&root);
    auto* label = new QLabel(page);
    QWidget stray;

    const auto zh = S::load(locale("zh"));
    // Only the root holds the instance; page and label must reach it through their parents.
    S::provide(&root, zh);
    EXPECT_EQ(S::of(label), zh);
    EXPECT_EQ(S::maybeOf(page), zh);
    EXPECT_EQ(S::of(label)->chargeTime(), QStringLiteral("收支时间"));

    // A language change: the root reloads and holds the new instance.
    const auto en = S::load(locale("en"));
    S::provide(&root, en);
    EXPECT_EQ(S::of(label), en);
    EXPECT_EQ(S::of(label)->chargeTime(), QStringLiteral("Charge Time"));

    // A nearer layer wins.
    const auto nearer = S::load(locale("en"));
    // Both instances are English and read alike, so only comparing the pointers can tell which
    // layer answered.
    S::provide(page, nearer);
    EXPECT_EQ(S::of(label), nearer);
    // A layer on the page works downwards only: the root keeps its own instance.
    EXPECT_EQ(S::of(&root), en);

    // The two lookups differ when no layer is found: maybeOf reports null, also for a null widget,
    // while of falls back to the current catalogue, here the instance from the last load.
    EXPECT_EQ(S::maybeOf(&stray), nullptr);
    EXPECT_EQ(S::maybeOf(nullptr), nullptr);
    EXPECT_EQ(S::of(&stray), S::current()) << "no layer: logged, and the current catalogue";
}

// A text that reads as its own key, or an English text with Chinese words in it, is a text that was
// never written. Texts the product keeps in Chinese are the same in both tables; the sign-in page's
// two mode tabs are the only English texts the product gives in their key's form.
TEST(CatalogueTest, EnglishTextsAreWrittenOut) {
    const QSet<QString> shownAsTheirKey = {QStringLiteral("loginByPhone"), QStringLiteral("loginByPassword")};
    // Matches key-like words: lower-case letters first, then a capital or an underscore, and no
    // spaces. "chargeTime" matches, while plain words such as "none" or "now" do not, so the key
    // none may have the text "none".
    const QRegularExpression identifier(QStringLiteral("^[a-z]+[A-Z_][A-Za-z0-9_]*$"));
    // The range U+3400 to U+9FFF takes in the common Chinese characters; one of them anywhere in a
    // text is enough to match.
    const QRegularExpression ideograph(QStringLiteral("[\\x{3400}-\\x{9fff}]"));
    for (const QString& key : messagesEn().keys()) {
        const QString en = *messagesEn().find(key);
        // Dereferenced without a check, which rests on both tables holding the same keys, as
        // BothTablesHoldTheSameKeys verifies.
        const QString zh = *messagesZh().find(key);
        if (!shownAsTheirKey.contains(key)) {
            EXPECT_FALSE(en == key && identifier.match(en).hasMatch()) << key.toStdString() << " reads as its key";
            // Wider than the check before it: a text in the form of any key is caught, not just
            // its own, and spaces around it do not hide it.
            EXPECT_FALSE(identifier.match(en.trimmed()).hasMatch()) << key.toStdString() << ": " << en.toStdString();
        }
        // Chinese characters in the English table are accepted only when the whole text equals the
        // Chinese one, as with familyChangeInvited. A half-translated sentence differs from its
        // Chinese counterpart and fails.
        if (en.contains(ideograph)) {
            EXPECT_EQ(en, zh) << key.toStdString() << " mixes the languages";
        }
    }
}

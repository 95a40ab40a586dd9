// Turning typed sentences into charges, one new parser per sentence as the chat room does, against a
// ledger of 8 big and 80 small categories, 30 shops and 30 projects. The parser runs on every
// keystroke's preview: the goal is at least 20,000 sentences a second.

#include "app/generated/l10n.h"
#include "app/core/charge_parser/text_to_charge_parser.h"
#include "common/utils/locale/locale_messages.h"

#include <benchmark/benchmark.h>

namespace {

// The key is derived from the name, so the same name gives the same key: 早餐 gets key_早餐. An item
// without children leaves that field unset instead of holding an empty list.
ChargeResponseCategoryItem benchCategory(ChargeKind kind, const QString& name, std::vector<ChargeResponseCategoryItem> children = {}) {
    return ChargeResponseCategoryItem([&](ChargeResponseCategoryItemBuilder& b) {
        b.type() = ChargeKindExtension::index(kind);
        b.categoryName() = name;
        b.categoryKey() = QStringLiteral("key_") + name;
        if (!children.empty()) {
            b.children() = ImmutableList<ChargeResponseCategoryItem>(std::move(children));
        }
    });
}

ChargeResponseCategoryList busyLedgerTree() {
    const QStringList bigNames{QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("购物"), QStringLiteral("居家"),
                               QStringLiteral("娱乐"), QStringLiteral("医疗"), QStringLiteral("学习"), QStringLiteral("人情")};
    const QStringList smallNames{QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"), QStringLiteral("买菜"),
                                 QStringLiteral("打车"), QStringLiteral("地铁"), QStringLiteral("加油"), QStringLiteral("停车费"),
                                 QStringLiteral("水果"), QStringLiteral("零食饮料")};
    std::vector<ChargeResponseCategoryItem> bigs;
    for (const QString& big : bigNames) {
        std::vector<ChargeResponseCategoryItem> smalls;
        for (const QString& small : smallNames) {
            // Under the first big category the small names stay bare, and under the others they
            // take the big one's name in front: 早餐 under 餐饮, 交通早餐 under 交通. All 80 names, and so
            // their keys, therefore differ, and the 买菜 of the sentences equals exactly one of
            // them.
            smalls.push_back(benchCategory(ChargeKind::expense, big == bigNames.front() ? small : big + small));
        }
        bigs.push_back(benchCategory(ChargeKind::expense, big, std::move(smalls)));
    }
    return ChargeResponseCategoryList([&](ChargeResponseCategoryListBuilder& b) {
        // One root holds the 8 big categories, which makes the tree three levels deep.
        b.list() = ImmutableList<ChargeResponseCategoryItem>({benchCategory(ChargeKind::expense, QStringLiteral("支出"), bigs)});
    });
}

// The stem followed by 0 to 29, so the 商店3 and 项目7 named in the sentences are in the lists.
QStringList numbered(const QString& stem) {
    QStringList out;
    for (int i = 0; i < 30; ++i) {
        out << stem + QString::number(i);
    }
    return out;
}

void BM_ParseSentences(benchmark::State& state) {
    LocaleMessages::setup(QStringLiteral("zh"));
    S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
    const ChargeResponseCategoryList tree = busyLedgerTree();
    const QStringList shops = numbered(QStringLiteral("商店"));
    const QStringList projects = numbered(QStringLiteral("项目"));
    const QStringList sentences{
        QStringLiteral("记账，昨天午餐35元"),
        QStringLiteral("帮我记一笔在商店3买菜花了128块5"),
        QStringLiteral("支出交通打车一百二十三块四毛五"),
        QStringLiteral("记账合计35元晚餐"),
        QStringLiteral("记账，项目项目7，买菜200元"),
        QStringLiteral("午饭35"),
    };
    // A fixed day gives the parser the same input whenever the benchmark is run; one sentence says
    // 昨天 (yesterday).
    const QDate today(2025, 3, 31);
    std::int64_t parsed = 0;
    for (auto _ : state) {
        for (const QString& sentence : sentences) {
            // Made inside the timed loop, so whatever the constructor does with the tree, projects
            // and shops counts towards every sentence.
            TextToChargeParser parser(tree, {}, today, projects, shops);
            benchmark::DoNotOptimize(parser.tryParse(sentence, false));
            ++parsed;
        }
    }
    // A rate counter is divided by the measured time: 1,000 iterations of six sentences in 0.2 s
    // show as 30,000.
    state.counters["sentences/s"] = benchmark::Counter(double(parsed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseSentences);

}  // namespace

/*
 * Builds a card whose title, check mark and body sit inside one TapArea. The checked state is
 * fixed when the card is made and the card does not change it on a tap: the caller's action
 * updates its own state and builds a new card.
 */
#include "app/page/ledger/add/ledger_choice_card.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/views/elided_label.h"
#include "common/ui/views/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LedgerChoiceCard::LedgerChoiceCard(const QString& title, bool checked, std::function<void()> onTap, QWidget* leading,
                                   QWidget* parent)
    : QWidget(parent), _checked(checked) {
    // The object name carries the state, and callers may append a suffix to it.
    setObjectName(checked ? QStringLiteral("ledgerChoiceChecked") : QStringLiteral("ledgerChoice"));
    const AppThemeExtension& ext = getAppThemeExt(this);
    auto* card = new KitPanel(std::nullopt, 8);
    card->setFillColor(ext.whiteAlt);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    // The caller creates the leading widget without needing a parent; the layout gives it one.
    if (leading != nullptr) {
        head->addWidget(leading);
    }
    // One line, cut with an ellipsis when too long.
    _title = new ElidedLabel(title, 1, card);
    _title->setObjectName(QStringLiteral("ledgerChoiceTitle"));
    AppTextStyle titleStyle = ext.f_15_black06();
    titleStyle.fontWeight = QFont::Bold;
    titleStyle.applyTo(_title);
    head->addWidget(_title, 1);
    UrlImageOptions mark;
    mark.url = checked ? QStringLiteral("assets/images/checked1.png") : QStringLiteral("assets/images/uncheck1.png");
    mark.color = checked ? ext.green : ext.grayC7;
    mark.width = 22;
    mark.height = 22;
    mark.showProgress = false;
    mark.fit = BoxFit::contain;
    auto* tick = new UrlImage(mark, card);
    tick->setObjectName(QStringLiteral("ledgerChoiceMark"));
    tick->setFixedSize(22, 22);
    head->addWidget(tick);
    column->addLayout(head);
    // Stays empty here. Callers add their lines through body() after construction, and they land
    // under the title.
    _body = new QVBoxLayout;
    _body->setSpacing(6);
    column->addLayout(_body);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The panel is wrapped as a whole, so the title, the mark and the body form a single target.
    outer->addWidget(new TapArea(card, {.onTap = std::move(onTap), .radius = 8}, this));
}

/*
 * Shows a ledger's cached totals as one row and opens the statistics page for them. Data enters
 * through refresh, which stores the ledger's id and statistics, derives totals and a range from
 * them, and replaces the whole row widget. The callback given to the row and the tap keys on the
 * bar both end in gotoChatRoomStatistics, which reads those stored values, so the page opens for
 * the ledger and range of the last refresh. Before the first refresh there is no row and row() is
 * null.
 */
#include "app/page/chat_room/chat_statistics_bar.h"

#include "app/core/room/chat_room.h"
#include "app/page/chat_room/view/message_routes.h"
#include "app/page/widgets/statistics_row_layout.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/media/asset_util.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The 43 x 43 button with the statistics picture at 17 x 17 in blue (both themes).
class StatisticsButton : public QWidget {
public:
    explicit StatisticsButton(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(ChatStatisticsBar::kButtonSize, ChatStatisticsBar::kButtonSize);
        const QImage picture(assetFilePath(QStringLiteral("assets/images/charge_statistics.png")));
        // Without the picture _icon stays null and the button paints nothing, but it keeps its
        // size.
        if (!picture.isNull()) {
            _icon = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter tint(&_icon);
            // SourceIn keeps the picture's alpha and takes the colour from the fill, so only the
            // drawn shape turns blue.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(_icon.rect(), QColor(0xFF2196F3));
        }
    }

    QSize sizeHint() const override { return {ChatStatisticsBar::kButtonSize, ChatStatisticsBar::kButtonSize}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF((width() - 17) / 2.0, (height() - 17) / 2.0, 17, 17), _icon);
    }

private:
    QImage _icon;
};

}  // namespace

ChatStatisticsBar::ChatStatisticsBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chatStatisticsBar"));
    // The keyboard stops at the bar, which lives as long as the room (its row is made again with
    // every new total).
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

StatisticsRowLayout* ChatStatisticsBar::row() const {
    return _row;
}

// A null room still gets a row: no statistics, no range, empty totals, and neither half hidden.
void ChatStatisticsBar::refresh(qint64 familyId, const ChatRoom* room) {
    _familyId = familyId;
    _statistics = room != nullptr ? room->statistics() : std::nullopt;
    const std::optional<ChargeOverviewResponseStatistics>& statistics = _statistics;
    CurrencyStatistics totals{QString()};
    // Each side is added only when it is present, so a missing expense does not drop the income.
    if (statistics && statistics->outTotalMoney()) {
        totals.addOut(*statistics->outTotalMoney());
    }
    if (statistics && statistics->inTotalMoney()) {
        totals.addIncome(*statistics->inTotalMoney());
    }
    std::optional<StatisticsRangeType> range;
    if (statistics) {
        range = ChargeOverviewResponseStatisticsExtension::rangeType(*statistics);
    }
    // The old row goes at once, which also takes it out of the layout; otherwise rows would pile
    // up with each refresh. The QPointer turns null by itself.
    delete _row;
    _row = buildStatisticsRowLayout(room && room->hideStatisticsExpense(), room && room->hideStatisticsIncome(), range,
                                    {totals}, kSideMargin, new StatisticsButton, [this]() { gotoChatRoomStatistics(); });
    layout()->addWidget(_row);
    // Copies the height the row has straight after it is built, before the layout runs, so the
    // builder has to hand it over already sized.
    setFixedHeight(_row->height());
}

void ChatStatisticsBar::keyPressEvent(QKeyEvent* event) {
    if (TapArea::isTapKey(event)) {
        gotoChatRoomStatistics();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChatStatisticsBar::gotoChatRoomStatistics() const {
    RouteParameters parameters{{QStringLiteral("familyId"), QString::number(_familyId)}};
    // Without a range type the parameter is left out rather than sent empty.
    if (_statistics && _statistics->dateRangeType()) {
        parameters.append({QStringLiteral("dateRangeType"), QString::number(*_statistics->dateRangeType())});
    }
    openRoomRoute(QStringLiteral("/chatroom/statistics"), std::move(parameters));
}

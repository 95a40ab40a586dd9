#include "common/ui/dialog/bottom_dialog.h"

#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/style/rounded_clip_effect.h"
#include "common/ui/views/thin_scroll_bar.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/router/page_stack.h"

#include <QCoreApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A content whose layout changes (rows that arrive after it opened) asks for its box again: the
// overlay places its frame afresh, as after a resize of the window.
class SheetContentWatch : public QObject {
public:
    SheetContentWatch(QWidget* content, QWidget* frame) : QObject(content), _frame(frame) {
        content->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && _frame != nullptr) {
            if (QWidget* overlay = _frame->parentWidget()) {
                QResizeEvent resize(overlay->size(), overlay->size());
                QCoreApplication::sendEvent(overlay, &resize);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> _frame;
};

// Holds the content; rounded and clipped when centred; `bottomOffset` kept free below it. A content taller than the box the window
// leaves it scrolls inside the frame instead of losing its bottom rows: it keeps the height its
// layout needs (its minimum) and is never made narrower than the frame.
// Built below `parent`, where the content was built: moving the content into a frame outside the
// localization layer would make it restyle (and read its texts) without a catalogue.
QWidget* frameFor(QWidget* content, bool centred, QWidget* parent, int bottomOffset = 0) {
    auto* frame = new QWidget(parent);
    frame->setObjectName(centred ? QStringLiteral("centerDialog") : QStringLiteral("bottomSheet"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, bottomOffset);
    if (content != nullptr) {
        auto* scroll = new QScrollArea(frame);
        scroll->setObjectName(QStringLiteral("sheetScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ThinScrollBar::apply(scroll->verticalScrollBar(), KitStyle::color(PaletteColor::c_grayCC));
        scroll->setSizePolicy(content->sizePolicy());
        // setWidget fills the content's background and the viewport's; the content keeps its own
        // way, and the corners outside it stay see-through.
        const bool fills = content->autoFillBackground();
        scroll->setWidget(content);
        content->setAutoFillBackground(fills);
        scroll->viewport()->setAutoFillBackground(false);
        layout->addWidget(scroll);
        new SheetContentWatch(content, frame);
    }
    frame->setGraphicsEffect(centred ? new RoundedClipEffect(DialogSurfaces::kCornerRadius, frame)
                                     : RoundedClipEffect::topCorners(DialogSurfaces::kSheetCornerRadius, frame));
    return frame;
}

// The frame as a centred dialog (rounded all round) or a bottom sheet (rounded above), when it is not
// that already.
void takeForm(QWidget* frame, bool centred) {
    const QString name = centred ? QStringLiteral("centerDialog") : QStringLiteral("bottomSheet");
    if (frame->objectName() == name) {
        return;
    }
    frame->setObjectName(name);
    frame->setGraphicsEffect(centred ? new RoundedClipEffect(DialogSurfaces::kCornerRadius, frame)
                                     : RoundedClipEffect::topCorners(DialogSurfaces::kSheetCornerRadius, frame));
}

// The content a frame holds.
QWidget* contentOf(QWidget* frame) {
    auto* scroll = frame->findChild<QScrollArea*>(QStringLiteral("sheetScroll"), Qt::FindDirectChildrenOnly);
    return scroll != nullptr ? scroll->widget() : nullptr;
}

// The height the content asks for at `width`, never less than its layout needs.
int naturalHeight(QWidget* content, int width) {
    const int wanted = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    return std::max(wanted, content->minimumSizeHint().height());
}

QSize stackSize() {
    const PageStack* stack = PageStack::main();
    return stack != nullptr ? stack->size() : QSize();
}

bool tabletUi() {
    return TabletLayout::isTabletUIMode(PageStack::main());
}

// The box of a centred dialog in `area`: as high as its content asks (all of `maxHeight` for content
// that expands), never above `maxHeight` unless it fits its content.
QRect centredBox(const QSize& area, QWidget* frame, const CenterDialogOptions& options) {
    const CenterDialogBox box = SheetSizing::centerDialog(QSizeF(area), TabletLayout::isTabletUIMode(frame), options.maxHeight);
    const int width = std::max(0, int(area.width() - 2 * box.horizontalInset));
    int height = int(box.maxHeight);
    QWidget* content = contentOf(frame);
    if (content != nullptr && !(content->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)) {
        const int natural = naturalHeight(content, width);
        if (natural > 0) {
            height = options.fitContent ? std::min(natural, area.height() - 2 * TabletLayout::kDialogMinPadding)
                                        : std::min(natural, height);
        }
    }
    return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

}  // namespace

QCoro::Task<QVariant> DialogSurfaces::openBottomDialog(DialogContentBuilder builder, BottomDialogOptions options) {
    const QSize area = stackSize();
    const double offset = DevicePreviewUtil::bottomPanelOffset(PageStack::main());
    const BottomSheetSize size = SheetSizing::bottomSheet(area.height(), tabletUi(), offset, options);
    if (size.centred) {
        // Named first: GCC 12 destroys temporaries of a co_await expression twice.
        CenterDialogOptions centre{.maxHeight = size.centreMaxHeight, .name = options.name, .fitContent = options.fitContent};
        co_return co_await openCenterDialog(std::move(builder), std::move(centre));
    }
    const double contentHeight = size.contentHeight;
    const bool fitContent = options.fitContent;
    auto frame = std::make_shared<QPointer<QWidget>>();
    OverlayLayout layout;
    layout.dismissOnBarrierTap = true;
    // The window may change its shape while the sheet is open: a window grown to the tablet layout
    // shows it as the centred dialog it opens as there, and a window of another height gives it the
    // height it would open with, so its controls stay inside the window.
    layout.place = [options, offset, fitContent, frame](const QSize& stack) {
        const BottomSheetSize now = SheetSizing::bottomSheet(stack.height(), tabletUi(), offset, options);
        if (*frame != nullptr) {
            takeForm(*frame, now.centred);
        }
        if (now.centred && *frame != nullptr) {
            return centredBox(stack, *frame,
                              CenterDialogOptions{.maxHeight = now.centreMaxHeight, .fitContent = options.fitContent});
        }
        int height = int(stack.height() * now.rate);
        if (QWidget* content = fitContent && *frame != nullptr ? contentOf(*frame) : nullptr) {
            // Where a phone user would drag the list taller, the sheet shows all its rows at once.
            height = std::clamp(naturalHeight(content, stack.width()), height, stack.height());
        }
        return QRect(0, stack.height() - height, stack.width(), height);
    };
    // The bottom offset stays free below content of the given height; content that sizes the sheet
    // itself keeps it in its own bottom margin (the select sheet).
    const int bottomOffset = fitContent ? 0 : int(offset);
    std::function<QWidget*(const DialogCloser&, QWidget*)> build = [builder = std::move(builder), contentHeight, frame,
                                                                    bottomOffset](const DialogCloser& closer,
                                                                                  QWidget* parent) {
        QWidget* made =
            frameFor(builder({KitStyle::theme(), contentHeight, false, closer, parent}), false, parent, bottomOffset);
        *frame = made;
        return made;
    };
    co_return co_await pushDialogRoute(RouteKind::bottomSheet, options.name, std::move(build), std::move(layout));
}

QCoro::Task<QVariant> DialogSurfaces::openCenterDialog(DialogContentBuilder builder, CenterDialogOptions options) {
    const QSize area = stackSize();
    const CenterDialogBox box = SheetSizing::centerDialog(QSizeF(area), tabletUi(), options.maxHeight);
    auto frame = std::make_shared<QPointer<QWidget>>();
    OverlayLayout layout;
    layout.dismissOnBarrierTap = true;
    layout.place = [frame, options](const QSize& stack) {
        return *frame != nullptr ? centredBox(stack, *frame, options) : QRect();
    };
    const double maxHeight = box.maxHeight;
    std::function<QWidget*(const DialogCloser&, QWidget*)> build = [builder = std::move(builder), maxHeight, frame](
                                                                       const DialogCloser& closer, QWidget* parent) {
        QWidget* made = frameFor(builder({KitStyle::theme(), maxHeight, true, closer, parent}), true, parent);
        *frame = made;
        return made;
    };
    co_return co_await pushDialogRoute(RouteKind::dialog, options.name, std::move(build), std::move(layout));
}

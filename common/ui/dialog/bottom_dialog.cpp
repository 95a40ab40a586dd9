#include "common/ui/dialog/bottom_dialog.h"

#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/style/rounded_clip_effect.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/router/page_stack.h"

#include <QVBoxLayout>

namespace {

// Holds the content; rounded and clipped when centred; `bottomOffset` kept free below it.
// Built below `parent`, where the content was built: moving the content into a frame outside the
// localization layer would make it restyle (and read its texts) without a catalogue.
QWidget* frameFor(QWidget* content, bool centred, QWidget* parent, int bottomOffset = 0) {
    auto* frame = new QWidget(parent);
    frame->setObjectName(centred ? QStringLiteral("centerDialog") : QStringLiteral("bottomSheet"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, bottomOffset);
    if (content != nullptr) {
        layout->addWidget(content);
    }
    frame->setGraphicsEffect(centred ? new RoundedClipEffect(DialogSurfaces::kCornerRadius, frame)
                                     : RoundedClipEffect::topCorners(DialogSurfaces::kSheetCornerRadius, frame));
    return frame;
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
    QWidget* content = frame->layout() != nullptr && frame->layout()->count() > 0 ? frame->layout()->itemAt(0)->widget() : nullptr;
    if (content != nullptr && !(content->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)) {
        const int natural = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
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
    const double rate = size.rate;
    const double contentHeight = size.contentHeight;
    const bool fitContent = options.fitContent;
    auto frame = std::make_shared<QPointer<QWidget>>();
    OverlayLayout layout;
    layout.dismissOnBarrierTap = true;
    layout.place = [rate, fitContent, frame](const QSize& stack) {
        int height = int(stack.height() * rate);
        if (fitContent && *frame != nullptr) {
            // Where a phone user would drag the list taller, the sheet shows all its rows at once.
            height = std::clamp((*frame)->sizeHint().height(), height, stack.height());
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

/*
 * Builds the dialogs as widgets and hands back tasks that complete when the dialog is closed.
 * Sheets and centred dialogs go to DialogSurfaces, while message dialogs go through
 * openMessageDialog, which pushes a route with its own placement callback. The choosers are
 * layered: the brightness picker asks for the icon-and-text chooser, that one for the select
 * dialog, and that one for a bottom sheet, each step passing through the current presenter again.
 * An answer travels either as the route's value or through a shared pointer that callbacks write
 * and the waiting coroutine reads after closing.
 */
#include "common/ui/dialog/widget_dialogs.h"

#include "common/ui/dialog/bottom_dialog.h"
#include "common/ui/dialog/custom_dialog.h"
#include "common/ui/dialog/icon_dialog.h"
#include "common/ui/dialog/select_sheet.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/router/page_stack.h"
#include "common/utils/locale/kit_texts.h"

namespace {

// A message dialog of fixed side margins, as high as its content, centred, closed by a tap outside.
QCoro::Task<QVariant> openMessageDialog(std::function<QWidget*(const DialogCloser&)> build,
                                        std::function<double(const QSize& area)> sideInset) {
    // Shared by the two callbacks below: the builder fills it in, the placement reads it. The
    // QPointer turns null when the widget is deleted, and the placement then falls back to a
    // height of 0.
    auto made = std::make_shared<QPointer<QWidget>>();
    OverlayLayout layout;
    layout.dismissOnBarrierTap = true;
    layout.place = [made, sideInset](const QSize& area) {
        // With an area 400 wide and an inset of 77 the width is 400 - 154 = 246 and the left edge
        // (400 - 246) / 2 = 77. An area narrower than both insets gives 0, not a negative width.
        const int width = std::max(0, int(area.width() - 2 * sideInset(area)));
        QWidget* content = *made;
        // Content whose height depends on its width, such as wrapped text, is measured at the
        // width it will really get; its size hint could assume another one.
        const int natural = content == nullptr ? 0
                            : content->hasHeightForWidth() ? content->heightForWidth(width)
                                                           : content->sizeHint().height();
        const int height = std::min(area.height(), natural);
        return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
    };
    // A named std::function, not a lambda converted in the call, because pushDialogRoute may be a
    // coroutine too; showSelectDialog in the header gives the reason.
    std::function<QWidget*(const DialogCloser&)> builder = [build = std::move(build), made](const DialogCloser& closer) {
        QWidget* content = build(closer);
        *made = content;
        return content;
    };
    co_return co_await pushDialogRoute(RouteKind::dialog, QString(), std::move(builder), std::move(layout));
}

// The icons are matched to the texts by index, so their order must stay that of the modes in
// showBrightnessPicker: system, light, dark.
IconTextSelectOptions brightnessChooser(const QStringList& texts, std::optional<int> current) {
    return {.texts = texts,
            .title = KitText::brightness.text(),
            .icons = QList<SelectIcon>{KitGlyph::ad_units, KitGlyph::wb_sunny, KitGlyph::mode_night},
            .selectedIndex = current};
}

QString selectTitle(const QString& title) {
    return title.isEmpty() ? KitText::chooseImage.text() : title;
}

// The width comes from the area being laid out, but the tablet decision from the main page stack.
// The placement callback calls this each time it runs, so the inset follows a changed area.
double dialogInsetFor(const QSize& area) {
    return TabletLayout::dialogWidthPaddingSize(area.width(), TabletLayout::isTabletUIMode(PageStack::main()));
}

}  // namespace

QCoro::Task<QVariant> WidgetDialogs::showBottomDialog(DialogContentBuilder builder, BottomDialogOptions options) {
    return DialogSurfaces::openBottomDialog(std::move(builder), std::move(options));
}

QCoro::Task<QVariant> WidgetDialogs::showCenterDialog(DialogContentBuilder builder, CenterDialogOptions options) {
    return DialogSurfaces::openCenterDialog(std::move(builder), std::move(options));
}

// The sheet's own closing value is ignored: the answer is whatever the shared index holds
// afterwards. If nothing was tapped, that is still the caller's selectedIndex, which may be empty.
QCoro::Task<std::optional<int>> WidgetDialogs::showSelectDialog(SelectRowBuilder rowBuilder, int count,
                                                                std::optional<int> selectedIndex, QString title) {
    // The chooser's state for this call only: the selected index, the tapped row's once one is tapped.
    auto selected = std::make_shared<std::optional<int>>(selectedIndex);
    const QString shownTitle = selectTitle(title);
    DialogContentBuilder sheet = [selected, count, shownTitle,
                                  rowBuilder = std::move(rowBuilder)](const DialogContext& context) {
        return new SelectSheet(context, shownTitle, count, selected, rowBuilder);
    };
    BottomDialogOptions options{.initialSize = SheetSizing::selectSheetSize(count), .fitContent = true};
    // The leading :: is needed, as the member of the same name would hide the free function. The
    // free function asks the current presenter, so a registered one also receives this sheet.
    QCoro::Task<QVariant> shown = ::showBottomDialog(std::move(sheet), std::move(options));
    co_await std::move(shown);
    co_return *selected;
}

QCoro::Task<std::optional<int>> WidgetDialogs::showIconTextSelectDialog(IconTextSelectOptions options) {
    // Both colours are settled when the chooser opens, and the row builder captures them by value.
    const QColor selectedColor = options.selectedColor.value_or(KitStyle::color(PaletteColor::c_blue1));
    const QColor otherColor = options.otherColor.value_or(KitStyle::color(PaletteColor::c_black80));
    const std::optional<QList<SelectIcon>> icons = options.icons;
    const std::optional<int> selectedIndex = options.selectedIndex;
    std::function<QWidget*(int, const QString&, bool)> row = [icons, selectedColor, otherColor](
                                                                 int index, const QString& text, bool selected) -> QWidget* {
        std::optional<SelectIcon> icon;
        // A list of icons shorter than the texts is allowed. With three texts and two icons, row 2
        // gets no icon but is still told there is an icon column, so its text lines up with the
        // others.
        if (icons && index < icons->size()) {
            icon = icons->at(index);
        }
        return new IconTextRow(text, icons.has_value(), icon, selected, selected ? selectedColor : otherColor);
    };
    QCoro::Task<std::optional<int>> chooser =
        ShowDialog::showSelectDialog<QString>(std::move(row), options.texts, selectedIndex, options.title);
    co_return co_await std::move(chooser);
}

QCoro::Task<QVariant> WidgetDialogs::showCustomDialog(CustomDialogOptions options) {
    // The options are captured by value because this method is no coroutine: it returns the task
    // at once, and its own parameter is gone before the dialog closes.
    std::function<QWidget*(const DialogCloser&)> build = [options](const DialogCloser& closer) {
        return new CustomDialog(options, closer);
    };
    return openMessageDialog(std::move(build), std::function<double(const QSize&)>(dialogInsetFor));
}

QString WidgetDialogs::warningText() {
    return KitText::imageTooLongWarning.text();
}

QCoro::Task<bool> WidgetDialogs::showWarningDialog() {
    CustomDialogOptions options{.mainText = warningText(),
                                .onConfirm = [](const DialogCloser& closer) { closer.close(true); },
                                .leftBtnCallback = [](const DialogCloser& closer) { closer.close(false); }};
    QCoro::Task<QVariant> dialog = ShowDialog::showCustomDialog(std::move(options));
    const QVariant result = co_await std::move(dialog);
    // A null or invalid value converts to false, so a dialog closed without an answer counts the
    // same as the left button.
    co_return result.toBool();
}

// Both buttons close without a value, so the answer travels in the shared flag alone and the
// dialog's result is dropped. Every outcome but the confirm button gives nullopt.
QCoro::Task<std::optional<OperationEnum>> WidgetDialogs::showComfirmDialog(QString text, QString confirmText) {
    // Set by the buttons; a tap outside leaves it false.
    auto confirmed = std::make_shared<bool>(false);
    CustomDialogOptions options{.mainText = text,
                                           .onConfirm =
                                               [confirmed](const DialogCloser& closer) {
                                                   *confirmed = true;
                                                   // The flag is written before closing, because the
                                                   // coroutine reads it as soon as the dialog's task
                                                   // completes.
                                                   closer.close();
                                               },
                                           .mainTextStyle = TextStyleName::f_15_black80,
                                           .leftBtnCallback =
                                               [confirmed](const DialogCloser& closer) {
                                                   *confirmed = false;
                                                   closer.close();
                                               },
                                           .leftBtnTextStyle = TextStyleName::f_b_17_black80,
                                           .rightBtnText = confirmText,
                                           .rightBtnTextStyle = TextStyleName::f_b_17_red};
    QCoro::Task<QVariant> dialog = ShowDialog::showCustomDialog(std::move(options));
    co_await std::move(dialog);
    co_return *confirmed ? std::optional<OperationEnum>(OperationEnum::submit) : std::nullopt;
}

// Calls openMessageDialog directly, not through the ShowDialog facade, and uses the same side
// inset for every window width. The task completes when the dialog has closed.
QCoro::Task<void> WidgetDialogs::showSuccessDialog(QString text) {
    std::function<QWidget*(const DialogCloser&)> build = [text](const DialogCloser& closer) {
        return new IconDialog(text, closer);
    };
    std::function<double(const QSize&)> inset = [](const QSize&) { return double(kIconDialogInset); };
    QCoro::Task<QVariant> dialog = openMessageDialog(std::move(build), std::move(inset));
    co_await std::move(dialog);
}

QCoro::Task<void> WidgetDialogs::showBrightnessPicker() {
    AppTheme* theme = KitStyle::theme();
    // A row's index is also the index into this list, both for marking the current mode and for
    // applying the chosen one. A new mode needs its icon at the same position in
    // brightnessChooser.
    const QList<ThemeMode> modes{ThemeMode::system, ThemeMode::light, ThemeMode::dark};
    QStringList texts;
    for (const ThemeMode mode : modes) {
        texts << getThemeModeText(mode);
    }
    // indexOf gives -1 for a mode that isn't listed; the range check after the chooser keeps such
    // an index from reaching modes.at().
    const std::optional<int> current =
        theme != nullptr ? std::optional<int>(int(modes.indexOf(theme->themeMode()))) : std::nullopt;
    QCoro::Task<std::optional<int>> chooser = ShowDialog::showIconTextSelectDialog(brightnessChooser(texts, current));
    const std::optional<int> chosen = co_await std::move(chooser);
    // The theme is registered for good; looked up again in case the chooser outlived a test's theme.
    theme = KitStyle::theme();
    if (chosen && theme != nullptr && *chosen >= 0 && *chosen < modes.size()) {
        // Closing the chooser gives back the current mode, which is applied (and stored) again.
        theme->changeThemeMode(modes.at(*chosen));
    }
}

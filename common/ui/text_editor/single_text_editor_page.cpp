/*
 * Edits one text and hands it to the onSave option, either as a full page or as a sheet or centred
 * dialog. The constructor builds the form asked for around one ComplexTextInput and one
 * TextController. Enter and the save button both lead to submit(), which checks the length, awaits
 * onSave and closes through the DialogCloser only when that returns true. The _saving flag keeps
 * runs from overlapping, and a life token covers the page being destroyed during the wait.
 */
#include "common/ui/text_editor/single_text_editor_page.h"

#include "common/ui/form/text_controller.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/text_editor/complex_text_input.h"
#include "common/ui/text_editor/sharp_close_button.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/validation/input_validators.h"
#include "common/ui/toast/toast_utils.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// "保存" / "Keep" on the yellow gradient, 50 x 25 with corner radius 4.
class SaveButton : public QAbstractButton {
public:
    // The size is fixed, so a longer label would not widen the button.
    SaveButton() {
        setText(KitText::keep.text());
        setFixedSize(50, 25);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, KitStyle::layers().l_gd1_yellow());
        if (isDown()) {
            painter.fillPath(path, KitStyle::ink(true));
        }
        KitStyle::drawText(painter, rect(), Qt::AlignCenter, text(), TextStyleName::f_14_black60);
    }
};

}  // namespace

// The old value is read from _options because the parameter has been moved from by then; this
// needs _options to be declared before _controller in the class.
SingleTextEditorPage::SingleTextEditorPage(bool pageForm, SingleTextEditorOptions options, DialogCloser closer,
                                           bool centred, QWidget* parent)
    : QWidget(parent), _pageForm(pageForm), _options(std::move(options)), _closer(std::move(closer)),
      _controller(new TextController(_options.oldValue, this)) {
    setObjectName(pageForm ? QStringLiteral("singleTextEditorPage") : QStringLiteral("singleTextEditorSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Enter starts the same guarded submit as the save button, so both go through the same checks.
    _input = new ComplexTextInput(_controller, {.onSubmit = [this] { startGuarded(submit(), QStringLiteral("editor")); },
                                                .maxLines = _options.maxLines,
                                                .autofocus = _options.autofocus,
                                                .hint = _options.hint,
                                                .maxLength = _options.maxLength});
    if (pageForm) {
        auto* action = new QWidget;
        auto* actionLayout = new QHBoxLayout(action);
        actionLayout->setContentsMargins(0, 0, 12, 0);
        actionLayout->addWidget(_makeSaveButton());
        auto* appBar = new AppBarNormal(_options.title, AppBarNormal::Options{.actions = {action}});
        auto* body = new KitPanel(PaletteColor::c_bg_grayF2);
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        bodyLayout->addWidget(_input);
        bodyLayout->addStretch(1);
        outer->addWidget(wrapScaffold(appBar, body));
        // The page form ends here: the space above the header and the close button below belong to
        // the other forms.
        return;
    }
    if (!centred) {
        // Above the header: a tap there closes the sheet without a value. A centred dialog has the
        // barrier around it for that.
        auto* space = new QWidget;
        space->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        _empty = new TapArea(space, {.onTap = [this] { _closer.close(); }, .backdrop = true});
        _empty->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // The stretch of 1 gives this area the spare height, which pushes the header and the input
        // to the bottom.
        outer->addWidget(_empty, 1);
    }
    auto* header = new KitPanel(PaletteColor::c_bg_white);
    header->setFixedHeight(48);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 0, 12, 0);
    headerLayout->setSpacing(8);
    _close = new SharpCloseButton(PaletteColor::c_black80, [this] { _closer.close(); }, 25);
    headerLayout->addWidget(_close);
    auto* title = new QLabel(_options.title);
    title->setObjectName(QStringLiteral("editorTitle"));
    title->setAlignment(Qt::AlignCenter);
    WidgetStyle::setTextStyle(title, TextStyleName::f_15_black80);
    // Only the title stretches, so it takes the width left between the close and save buttons and
    // is centred in that, not in the whole header.
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(_makeSaveButton());
    outer->addWidget(header);
    outer->addWidget(_input);
}

QWidget* SingleTextEditorPage::_makeSaveButton() {
    auto* save = new SaveButton;
    connect(save, &QAbstractButton::clicked, this, [this] { startGuarded(submit(), QStringLiteral("editor")); });
    _save = save;
    return save;
}

QCoro::Task<void> SingleTextEditorPage::submit() {
    // A second tap or Enter while a save is running is dropped, so onSave is not called twice at
    // once.
    if (_saving) {
        co_return;
    }
    const QString text = _controller->text();
    // A message means the text was refused; the editor stays open with the text as typed.
    if (const auto message = lengthValidator(text, _options.minLength, _options.maxLength)) {
        ToastUtils::waring(*message);
        co_return;
    }
    if (!_options.onSave) {
        Log::w(QStringLiteral("single text editor: nothing stores the text"));
        co_return;
    }
    _saving = true;
    // Taken before the wait, since the page may be destroyed while onSave runs and its members
    // could not be asked then.
    const LifeToken life = _life.token();
    bool saved = false;
    try {
        QCoro::Task<bool> saving = _options.onSave(text);
        saved = co_await std::move(saving);
    } catch (...) {
        // The failure goes on to whoever started the submit; the editor takes the next one.
        if (life.alive()) {
            _saving = false;
        }
        throw;
    }
    // Has to come before the members below are touched, because the page may have gone during the
    // wait.
    life.check();
    _saving = false;
    // A save that returns false leaves the editor open, and with the flag cleared the user can try
    // again.
    if (!saved) {
        co_return;
    }
    // The page form reports only that something was saved; the other forms hand back the text
    // itself, as it was read before the wait, not as it may have been edited since.
    if (_pageForm) {
        _closer.close(true);
    } else {
        _closer.submit<QString>(text);
    }
}

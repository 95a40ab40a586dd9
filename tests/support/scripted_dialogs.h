/*
 * Lets a test script a user's replies up front and read back afterwards what the code under test
 * asked. The test creates the object, queues replies and runs the code; each presenter method then
 * appends a record, takes the oldest reply of its kind and turns it into its own return type. No
 * method waits for a reply, so one queued after the call serves the next call of that kind
 * instead. Records of every kind share one list in call order, while replies are kept apart by
 * kind, so the order of queueing matters only within a kind.
 */
#pragma once

#include "common/ui/dialog/dialog_presenter.h"
#include "common/ui/picker_file/file_dialog_util.h"
#include "common/ui/text_editor/text_editor_presenter.h"
#include "common/utils/runtime/service_registry.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <map>
#include <optional>
#include <vector>

// Answers the widget kit's dialogs, text editor and media pickers without showing anything, for
// headless tests of code that asks the user: each call is recorded (kind, title, text, items) and
// answered from a queue per kind. An empty queue answers as the user closing the dialog would (null,
// the chooser's initial index, false). Registered as the DialogPresenter, TextEditorPresenter and
// MediaPickerPresenter for its own lifetime. Link the dialog, text_editor and picker_file areas.
//
//     ScriptedDialogs dialogs;
//     dialogs.answerConfirm(true);
//     co_await controller.unbindMember(...);     // calls ComfirmUtil::showComfirmDialog
//     EXPECT_EQ(dialogs.calls().front().text, "...");
class ScriptedDialogs : public DialogPresenter, public TextEditorPresenter, public MediaPickerPresenter {
public:
    // Keys both the records and the reply queues. The success and brightness methods only record,
    // so a reply queued under those kinds is never taken.
    enum class Kind {
        bottom,
        center,
        select,
        iconTextSelect,
        custom,
        warning,
        confirm,
        success,
        brightness,
        editorPage,
        editorSheet,
        imagePicker,
        mediaPicker,
    };

    // One recorded request. What title, text and items hold depends on the kind, and fields a kind
    // has no use for stay empty. selectedIndex is the choice the chooser opened with, not the one
    // it answered.
    struct Call {
        Kind kind;
        QString title;
        QString text;
        QStringList items;
        std::optional<int> selectedIndex;
    };

    // Each cast picks the base subobject that the matching registration stands for.
    ScriptedDialogs()
        : _registration(static_cast<DialogPresenter*>(this)),
          _editorRegistration(static_cast<TextEditorPresenter*>(this)),
          _pickerRegistration(static_cast<MediaPickerPresenter*>(this)) {}

    // The next chooser of this kind picks `index` (null: closed without a choice).
    void answerSelect(std::optional<int> index) { _queue(Kind::select, index ? QVariant(*index) : QVariant()); }
    void answerIconTextSelect(std::optional<int> index) {
        _queue(Kind::iconTextSelect, index ? QVariant(*index) : QVariant());
    }
    void answerConfirm(bool confirmed) { _queue(Kind::confirm, confirmed); }
    void answerWarning(bool goOn) { _queue(Kind::warning, goOn); }
    // The user types `text` into the next editor of this kind and saves: the editor's save callback
    // runs with it, and the editor closes when that answers true.
    void answerEditor(Kind kind, QString text) { _queue(kind, text); }
    void answerImage(std::optional<SelectedFile> file) {
        _queue(Kind::imagePicker, file ? QVariant::fromValue(*file) : QVariant());
    }
    // An empty list is still a valid reply and comes back as an empty list; only a null one reads
    // as closing the picker.
    void answerMedia(std::optional<QList<SelectedFile>> files) {
        _queue(Kind::mediaPicker, files ? QVariant::fromValue(*files) : QVariant());
    }
    // What a sheet, centred dialog or message dialog closes with.
    void answer(Kind kind, QVariant value) { _queue(kind, std::move(value)); }

    // Refers to the live list, so a reference to one of its elements may dangle once another
    // dialog is recorded; callsOf hands out copies.
    const std::vector<Call>& calls() const { return _calls; }
    std::vector<Call> callsOf(Kind kind) const {
        std::vector<Call> out;
        for (const Call& call : _calls) {
            if (call.kind == kind) {
                out.push_back(call);
            }
        }
        return out;
    }

    // The content builder is never run, so no content widget exists to inspect. The record's title
    // is the options' name.
    QCoro::Task<QVariant> showBottomDialog(DialogContentBuilder, BottomDialogOptions options) override {
        _calls.push_back({Kind::bottom, options.name, {}, {}, {}});
        co_return _take(Kind::bottom).value_or(QVariant());
    }
    QCoro::Task<QVariant> showCenterDialog(DialogContentBuilder, CenterDialogOptions options) override {
        _calls.push_back({Kind::center, options.name, {}, {}, {}});
        co_return _take(Kind::center).value_or(QVariant());
    }
    QCoro::Task<std::optional<int>> showSelectDialog(SelectRowBuilder, int count, std::optional<int> selectedIndex,
                                                     QString title) override {
        // The rows come from a builder that is not run, so their indexes stand in for their texts:
        // a count of 3 records "0", "1", "2".
        QStringList items;
        for (int i = 0; i < count; ++i) {
            items << QString::number(i);
        }
        _calls.push_back({Kind::select, title, {}, items, selectedIndex});
        co_return _index(Kind::select, selectedIndex);
    }
    QCoro::Task<std::optional<int>> showIconTextSelectDialog(IconTextSelectOptions options) override {
        _calls.push_back({Kind::iconTextSelect, options.title, {}, options.texts, options.selectedIndex});
        co_return _index(Kind::iconTextSelect, options.selectedIndex);
    }
    QCoro::Task<QVariant> showCustomDialog(CustomDialogOptions options) override {
        _calls.push_back({Kind::custom, {}, options.mainText, {}, {}});
        co_return _take(Kind::custom).value_or(QVariant());
    }
    QCoro::Task<bool> showWarningDialog() override {
        _calls.push_back({Kind::warning, {}, {}, {}, {}});
        co_return _take(Kind::warning).value_or(false).toBool();
    }
    QCoro::Task<std::optional<OperationEnum>> showComfirmDialog(QString text, QString confirmText) override {
        // The title slot holds the confirm button's text and the text slot the message.
        _calls.push_back({Kind::confirm, confirmText, text, {}, {}});
        const bool confirmed = _take(Kind::confirm).value_or(false).toBool();
        co_return confirmed ? std::optional<OperationEnum>(OperationEnum::submit) : std::nullopt;
    }
    QCoro::Task<void> showSuccessDialog(QString text) override {
        _calls.push_back({Kind::success, {}, text, {}, {}});
        co_return;
    }
    QCoro::Task<void> showBrightnessPicker() override {
        _calls.push_back({Kind::brightness, {}, {}, {}, {}});
        co_return;
    }

    QCoro::Task<std::optional<bool>> showSingleTextEditorPage(SingleTextEditorOptions options) override {
        _calls.push_back({Kind::editorPage, options.title, options.oldValue, {}, {}});
        const std::optional<QVariant> typed = _take(Kind::editorPage);
        // The reply is already used up here, even when there is no save callback to give it to. A
        // null queued through answer() is not a closed editor: it reaches the callback as an empty
        // string.
        if (!typed || !options.onSave) {
            co_return std::nullopt;
        }
        // options is held by value in the coroutine's frame, so the callback and its captures
        // outlive a save that suspends.
        QCoro::Task<bool> saving = options.onSave(typed->toString());
        const bool saved = co_await std::move(saving);
        co_return saved ? std::optional<bool>(true) : std::nullopt;
    }
    QCoro::Task<std::optional<OperationValue<QString>>> showSingleTextEditorSheet(SingleTextEditorOptions options) override {
        _calls.push_back({Kind::editorSheet, options.title, options.oldValue, {}, {}});
        const std::optional<QVariant> typed = _take(Kind::editorSheet);
        if (!typed || !options.onSave) {
            co_return std::nullopt;
        }
        const QString text = typed->toString();
        QCoro::Task<bool> saving = options.onSave(text);
        // A refused save gives null, the same as closing the sheet, so the caller cannot tell the
        // two apart; the typed text is returned only after the save succeeded.
        if (!co_await std::move(saving)) {
            co_return std::nullopt;
        }
        co_return OperationValue<QString>{OperationEnum::submit, text};
    }
    QCoro::Task<std::optional<SelectedFile>> singleImagePickerDialog(QString title) override {
        _calls.push_back({Kind::imagePicker, title, {}, {}, {}});
        const std::optional<QVariant> answer = _take(Kind::imagePicker);
        if (!answer || !answer->isValid()) {
            co_return std::nullopt;
        }
        // A reply of another type, queued through answer(), does not fail here: QVariant gives a
        // default-constructed SelectedFile when it cannot convert.
        co_return answer->value<SelectedFile>();
    }
    QCoro::Task<std::optional<QList<SelectedFile>>> multiMediaPickerDialog(bool allowMultiple, bool withVideo,
                                                                            QString title,
                                                                            std::optional<std::chrono::seconds>) override {
        // The two switches are recorded as items, in fixed order: allowMultiple true and withVideo
        // false give "multiple", "image". They do not limit the reply, and the duration is not
        // recorded.
        const QStringList flags{allowMultiple ? QStringLiteral("multiple") : QStringLiteral("single"),
                                withVideo ? QStringLiteral("video") : QStringLiteral("image")};
        _calls.push_back({Kind::mediaPicker, title, {}, flags, {}});
        const std::optional<QVariant> answer = _take(Kind::mediaPicker);
        if (!answer || !answer->isValid()) {
            co_return std::nullopt;
        }
        co_return answer->value<QList<SelectedFile>>();
    }

private:
    void _queue(Kind kind, QVariant value) { _answers[kind].push_back(std::move(value)); }
    // Null means nothing was queued, which differs from a queued null QVariant; callers that treat
    // both as closing must test for both.
    std::optional<QVariant> _take(Kind kind) {
        auto& queue = _answers[kind];
        if (queue.empty()) {
            return std::nullopt;
        }
        QVariant value = queue.front();
        queue.pop_front();
        return value;
    }
    // An empty queue and a queued null both give back the initial index. With 2 selected at first,
    // answerSelect(std::nullopt) yields 2 and answerSelect(0) yields 0; without an initial index
    // the result is null.
    std::optional<int> _index(Kind kind, std::optional<int> initial) {
        const std::optional<QVariant> answer = _take(kind);
        if (!answer || !answer->isValid()) {
            return initial;
        }
        return answer->toInt();
    }

    std::vector<Call> _calls;
    std::map<Kind, std::deque<QVariant>> _answers;
    // Declared after the records and replies, so the registrations are destroyed first, while the
    // data the presenter methods use still exists.
    ScopedService<DialogPresenter> _registration;
    ScopedService<TextEditorPresenter> _editorRegistration;
    ScopedService<MediaPickerPresenter> _pickerRegistration;
};

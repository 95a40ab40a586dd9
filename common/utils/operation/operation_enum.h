#pragma once

#include "common/utils/convert/enum_lookup.h"

// Action codes that screens pass to each other and that dialogs return. Where an action travels as a
// route argument its name is used ("edit", "add", "delete", ...: `enumName`). Nothing depends on
// the order.
enum class OperationEnum {
    none,
    error,
    view,
    viewBottom,
    add,
    edit,
    delete_,
    refresh,
    search,
    finishTask,
    undoFinishedTask,
    editFinishedTask,
    back,
    submit,
    cancel,
    confirm,
    clear,
    complain,
    fontScaling,
    uninterested,
    addBlacklist,
    removeBlacklist,
    share,
    retry,
    copy,
    sort,
    join,
    clickMemeber,
    insert,
    changed,
    export_,
    screenshot,
    recall,
    editRecalled,
    loadRemote,
    textToCharge,
    locked,
};
QB_ENUM_NAMES(OperationEnum, none, error, view, viewBottom, add, edit, delete_, refresh, search, finishTask,
              undoFinishedTask, editFinishedTask, back, submit, cancel, confirm, clear, complain, fontScaling,
              uninterested, addBlacklist, removeBlacklist, share, retry, copy, sort, join, clickMemeber, insert,
              changed, export_, screenshot, recall, editRecalled, loadRemote, textToCharge, locked)

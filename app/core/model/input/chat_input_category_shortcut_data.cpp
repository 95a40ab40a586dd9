/*
 * Expands the shortcut record's implementation from the field list in its header.
 */
#include "app/core/model/input/chat_input_category_shortcut_data.h"

QB_RECORD_IMPL(ChatInputCategoryShortcutData, CHAT_INPUT_CATEGORY_SHORTCUT_DATA_FIELDS)

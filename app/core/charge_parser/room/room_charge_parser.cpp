/*
 * Builds a fresh parser for each sentence, so neither recognised fields nor word tables in an
 * earlier language carry over from one sentence to the next.
 */
#include "app/core/charge_parser/room/room_charge_parser.h"

#include "app/core/charge_parser/ledger_text_log.h"
#include "app/core/charge_parser/text_to_charge_parser.h"

std::optional<ChatMessageChargeItem> RoomChargeParser::parseCharge(const QString& text, bool checkFormat,
                                                                   const TextToChargeInputs& inputs) {
    logLedgerText(QStringLiteral("parseCharge: ") + text);
    TextToChargeParser parser(inputs.categories, inputs.members, inputs.today, inputs.projects, inputs.shops);
    return parser.tryParse(text, checkFormat);
}

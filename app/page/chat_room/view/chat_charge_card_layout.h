#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "app/page/chat_room/view/chat_row_pieces.h"
#include "common/utils/data_model/immutable_list.h"

#include <QList>

#include <optional>
#include <vector>

class FamilyResponseMember;
class ImageItemList;

// The pieces of a charge: the room's card is made of them, and the statistics list's rows too. Each
// builder lays its part out in its own coordinates (top-left at 0, 0) for the caller to place.

// The title row `width` px wide: the category (the given name, else the charge's) and the shop after
// a grey separator, the members the charge is for, the amount and the payer's icon. Members that do
// not fit beside the category and the amount put the category and them into a line that scrolls
// sideways, with its bar below (the row then grows by the bar). A charge deleted on the server shows
// its category and amount struck through.
RowBlock buildChargeMessageTitle(const ChatRowInputs& inputs, const ChatMessageChargeItem& charge,
                                 const std::optional<QString>& categoryName, double width,
                                 bool isServerDeleted = false);

struct ChargeDescOptions {
    // The creator's icon at the end of the row.
    bool showCreator = true;
    bool showDate = false;
    bool showTime = true;
    // f_11_grey99 when none.
    std::optional<AppTextStyle> textStyle;
    // The row's height; its line's when none.
    std::optional<double> height;
};

// The description row `width` px wide: date, time, the amount in the ledger's currency for a foreign
// charge, project, memo, place and weather, with thin separators, spread over the row; the creator's
// icon at its end when asked.
RowBlock buildChargeMessageDesc(const ChatRowInputs& inputs, const ChatMessageItem& message, double width,
                                const ChargeDescOptions& options = {});

// A row of member icons `height` px high, 14 px each (times the font factor), 2 px apart.
RowBlock buildChargeMembers(const QList<FamilyResponseMember>& members, const ChatRoomViewConfig& config,
                            double height);

struct ChargeImagesOptions {
    // A tap on a tile opens the gallery.
    bool canViewDetail = true;
    // The screen's room for the row (unbounded when none): a narrow screen scrolls the tiles.
    std::optional<double> maxWidth;
};

// The thumbnails in at most `width` px: 60 px tiles 4 px apart, a video marked by its icon. They
// scroll sideways, with the bar below them, when the screen is narrow for them and whenever they are
// wider than `width`: none is ever cut off out of reach. No images: an empty block.
RowBlock buildChargeImagesRow(const ChatRoomViewConfig& config,
                              const std::optional<ImmutableList<QString>>& images,
                              const std::optional<ImmutableList<std::optional<QString>>>& thumbs, double width,
                              const ChargeImagesOptions& options = {});

// One thumbnail of an images row, for pages made of widgets (the charge's detail): where the row
// lays it out, its position among the pictures, the picture it shows, and the video mark over it.
struct ChargeImageTile {
    QRectF rect;
    int index = 0;
    QString picture;
    std::optional<QRectF> videoMark;
};

// The thumbnails of a block made by buildChargeImagesRow, in order.
std::vector<ChargeImageTile> chargeImageTiles(const RowBlock& block);

// The pictures of a charge as a gallery, each with the extension of its address.
ImageItemList chargeImagesGallery(const ChatMessageChargeItem& charge);

// The category's icon, `iconSize` px, tinted by the charge's kind on a `circle` px circle of the
// kind's colour. Web icons come through the picture cache; the money bag stands in until they do.
RowBlock chargeCategoryIconBlock(const ChatMessageChargeItem& charge, std::optional<qint64> familyId, double circle,
                                 double iconSize);

// The room's card of a charge message in a row `available` px wide, in its own coordinates: the
// outline with its arrow towards the sender, the category icon, the title, the description row when
// the charge has one, and the thumbnails below. The card reacts as a whole and per thumbnail.
RowBlock chargeCardBlock(const ChatRowInputs& inputs, const ChatMessageItem& message, double available);

#pragma once

#include "common/utils/media/selected_file.h"

// Shares a picture of the gallery: the kit's sharing fills it in the ServiceRegistry. Without one
// the share icon only logs.
class GalleryShareService {
public:
    virtual ~GalleryShareService() = default;
    virtual void showShareImageDialog(const SelectedFile& picture) = 0;
};

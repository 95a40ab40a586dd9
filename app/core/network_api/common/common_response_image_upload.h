#pragma once

#include "common/utils/data_model/record.h"

// The answer of the image upload: the stored image and its thumbnails. Without `imageUrl` the
// upload counts as failed.
#define COMMON_RESPONSE_IMAGE_UPLOAD_FIELDS(F) \
    F(QString, imageKey, optional)             \
    F(QString, imageUrl, optional)             \
    F(QString, thumbKey960Url, optional)       \
    F(QString, thumbKey480Url, optional)       \
    F(QString, thumbKey240Url, optional)
QB_RECORD(CommonResponseImageUpload, COMMON_RESPONSE_IMAGE_UPLOAD_FIELDS)

// The answer of the video upload. Without `url` the upload counts as failed.
#define COMMON_RESPONSE_VIDEO_UPLOAD_FIELDS(F) \
    F(QString, key, optional)                  \
    F(QString, url, optional)                  \
    F(QString, thumbKey960Url, optional)
QB_RECORD(CommonResponseVideoUpload, COMMON_RESPONSE_VIDEO_UPLOAD_FIELDS)

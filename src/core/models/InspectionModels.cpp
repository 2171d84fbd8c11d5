/*
 * Gives screenshot results a way to decode their base64 image text.
 */
#include "core/models/InspectionModels.h"

#include "core/models/Base64.h"

namespace ombrix {

std::optional<std::string> ScreenshotResult::decodedImageData() const { return decodeBase64(imageData); }

} // namespace ombrix

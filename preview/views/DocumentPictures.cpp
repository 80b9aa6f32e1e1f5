#include "DocumentPictures.h"

#include <algorithm>
#include <chrono>

#include "CxImage.h"

preview::RtfPictureDecoder DocumentPictureDecoder(std::shared_ptr<preview::DecoderService> decoder)
{
    return [decoder](const preview::RtfPictureDecode& decode, preview::WorkGate& gate) -> preview::RtfDecodedPicture {
        using preview::RtfPictureLeftOut;
        if (decoder == nullptr)
            return {std::nullopt, RtfPictureLeftOut::kNoDecoder};
        const uint64_t pixelBytes = uint64_t{decode.width} * decode.height * 4;
        preview::DecodeJob job;
        job.mode = preview::DecodeMode::kDocumentPicture;
        job.imageType = static_cast<int>(decode.source);
        job.bytes = decode.bytes;
        job.drawn.fit = SIZE{static_cast<LONG>(decode.width), static_cast<LONG>(decode.height)};
        job.limits.mostPixelBytes = pixelBytes;
        // The decoder's own, what decoding the picture takes (charged to the budget
        // meanwhile), and the canvas it is drawn on.
        job.limits.mostMemoryBytes = CxImage::kDecoderOwnBytes + decode.decodingBytes + pixelBytes;
        // As the image view's; and a picture is waited for at most half the time the
        // document's pictures have left, so that those after it have their turn: a
        // picture that takes longer (or waits that long for a decoder) is left out.
        job.limits.milliseconds = CxImage::kDecodeMilliseconds;
        const auto left = gate.Left();
        const ULONGLONG most = left == std::chrono::milliseconds::max() ? preview::DecoderService::kWaitsOn
                                                                        : static_cast<ULONGLONG>(left.count() / 2);
        const preview::DecodeResult result = decoder->Decode(std::move(job), nullptr, gate.StopFlag(), most);
        if (result.stopped)
            return {std::nullopt, RtfPictureLeftOut::kTooLong};
        if (result.noDecoder)
            return {std::nullopt, RtfPictureLeftOut::kNoDecoder};
        switch (result.failure)
        {
        case preview::DecodeFailure::kNone:
            break;
        case preview::DecodeFailure::kTooLarge:
            return {std::nullopt, RtfPictureLeftOut::kBeyondBudget};
        case preview::DecodeFailure::kTooMuchWork:
            return {std::nullopt, RtfPictureLeftOut::kTooLong};
        case preview::DecodeFailure::kNoDecoder:
            return {std::nullopt, RtfPictureLeftOut::kNotShown};
        case preview::DecodeFailure::kNoDecoderRunning:
            return {std::nullopt, RtfPictureLeftOut::kNoDecoder};
        default:
            return {std::nullopt, RtfPictureLeftOut::kDamaged};
        }
        // A picture drawn in part (past what the preview draws) is no picture of the document.
        if (result.leftOut)
            return {std::nullopt, RtfPictureLeftOut::kBeyondBudget};
        if (result.pixels.Empty() || result.pixels.Width() != decode.width || result.pixels.Height() != decode.height)
            return {std::nullopt, RtfPictureLeftOut::kDamaged};
        preview::RtfPicturePixels bitmap;
        bitmap.width = decode.width;
        bitmap.height = decode.height;
        const auto* pixels = reinterpret_cast<const uint8_t*>(result.pixels.Data());
        bitmap.pixels.assign(pixels, pixels + pixelBytes);
        return {std::move(bitmap), RtfPictureLeftOut::kDamaged};
    };
}

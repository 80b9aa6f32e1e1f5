// What the program and its picture decoder (PelmoPictureDecoder.exe) hand each
// other. The decoder runs code that cannot be interrupted (the system's imaging
// component and picture loader, metafile playing, OpenJPEG) over bytes from a
// damaged or hostile disk, so it is a process of its own that the program can end
// at any moment: at a job's deadline, past its memory, or when the job is no
// longer wanted. It is started once and kept, serving one job at a time.
//
// Nothing is shared by name and nothing is inherited: the program makes the
// channel's section and events without names and duplicates them into the
// decoder it has just started, then posts the section's handle value to the
// decoder's main thread (kDecoderChannelMessage). For each job it duplicates two
// more sections into the decoder, the request (read only) and the answer, whose
// values it writes into the channel before it sets the work event; the decoder
// closes them once it has answered. The decoder's command line is "--serve" and
// the program's process id: it ends as soon as that process has, from its first
// step on, even before the program could put it in its job object.
#pragma once

#include <cstdint>

namespace preview {

// Why a picture gave no pixels.
enum class DecodeFailure : std::uint32_t {
  kNone = 0,
  kDamaged,      // the bytes are no picture that decodes
  kNoDecoder,    // this machine has no decoder for the format
  kTooLarge,     // more than the preview may hold (a header's claim, or measured)
  kTooMuchWork,  // more time than the preview may wait (foreseen, or the deadline)
  // The picture made two decoders fall by themselves (the program's own finding,
  // never a decoder's answer), the second one started for it alone: a decoder that
  // falls once may have fallen over what it decoded before, and one ended from
  // outside says nothing of the picture.
  kEndedDecoders,
  // No decoder could be had for the picture: its program could not be started, or
  // its decoders ended, as they started or under it, each time and not of the
  // picture's doing (the program's own finding; the detail says which). Nothing is
  // known of the picture.
  kNoDecoderRunning,
};

// How a decoder's process ended tells whether it fell by itself. One that falls
// over what it decodes ends with an error status: the code of the exception
// nothing in it handled (0xC0000005 and the like, the system's own), or
// kDecoderAbortedStatus where its runtime aborted. Whatever else ends it gives
// another: the program ends a decoder with 1, as the system's task list and
// taskkill do; under Wine a decoder killed from the Unix side ends with 0; and a
// decoder whose program is gone ends with 3 (its other exits are before a job).
constexpr std::uint32_t kDecoderAbortedStatus = 0xE0504441;  // error severity, customer code, "PDA"
constexpr bool IsDecoderFall(std::uint32_t exitStatus) { return (exitStatus & 0xC0000000u) == 0xC0000000u; }

// What the decoder is asked to do with the bytes.
enum class DecodeMode : std::uint32_t {
  kImage = 1,        // an image file of the image views, by its format number
  // A page's picture (photos and bitmaps by the imaging component, the rest by the
  // system's picture loader) no larger than the box the page shows it in: the fit
  // rectangle, a side of 0 following the picture's proportions, both 0 its own size.
  kPagePicture = 2,
  // An icon, a cursor, a metafile or anything else the system's picture loader
  // reads, drawn to the size the view draws it (DrawnPictureGeometry).
  kDrawnPicture = 3,
  // A picture of a document (RtfPictureRewrite.h): a picture file drawn, or the
  // bounded copy of a metafile played, over exactly the fit rectangle; imageType
  // gives which (RtfPictureDecode::Source).
  kDocumentPicture = 4,
};

// The thread message that hands a decoder just started its channel: wParam is the
// channel section's handle value in the decoder, lParam kDecoderChannelMagic.
constexpr std::uint32_t kDecoderChannelMessage = 0x8000 + 0x50;  // WM_APP + 0x50
constexpr std::uint32_t kDecoderChannelMagic = 0x50444348;       // "PDCH"

// At the start of the channel section. Handle values are the decoder's own.
struct DecoderChannel {
  std::uint32_t magic;
  std::uint32_t decoderProcessId;  // the decoder the channel was made for
  std::uint64_t workEvent;         // set by the program: a job is in the channel
  std::uint64_t doneEvent;         // set by the decoder once it is ready, then after each job
  // Set by the decoder as soon as it takes a job from the channel, or answers a
  // ping: a decoder that does not (held by the system, a debugger, a stop signal
  // under Wine) is no decoder, though its process lives.
  std::uint64_t takenEvent;
  std::uint64_t pingEvent;  // set by the program: are you there? (no job)
  // The job of the moment.
  std::uint64_t requestSection;  // read only: a DecodeRequest, the bytes at kDecodeInputAt
  std::uint64_t answerSection;   // a DecodeAnswer, the pixels at kDecodePixelsAt
  std::uint64_t requestBytes;
  std::uint64_t answerBytes;
};

constexpr std::uint64_t kDecoderChannelBytes = 4096;

constexpr std::uint32_t kDecodeRequestMagic = 0x50444332;  // "PDC2"

// At the start of the request section; the picture's bytes follow at kDecodeInputAt.
struct DecodeRequest {
  std::uint32_t magic;
  DecodeMode mode;
  std::int32_t imageType;         // the image views' format number (kImage)
  std::uint32_t milliseconds;     // the job's deadline, after which the decoder is ended
  std::uint64_t inputBytes;       // the picture's bytes that follow
  std::uint64_t mostPixelBytes;   // the room for the pixels in the answer section
  std::uint64_t mostMemoryBytes;  // the decoder's own budget for what headers claim
  // kDrawnPicture: a transparent picture is drawn through pixels no larger than the
  // fit rectangle it is stretched onto; an opaque one at its own size, as far as the
  // clip rectangle reaches. Sizes in pixels at the screen's pixels an inch.
  std::int32_t fitWidth, fitHeight;
  std::int32_t clipWidth, clipHeight;
  std::int32_t dpiX, dpiY;
};

constexpr std::uint32_t kDecodeDetailChars = 96;

// At the start of the answer section; the pixels follow at kDecodePixelsAt.
struct DecodeAnswer {
  std::uint32_t finished;  // 1 once the rest is written
  DecodeFailure failure;
  std::uint32_t width, height;  // of the pixels handed back (kNone)
  std::uint32_t leftOut;        // 1 when part of the picture was left out
  std::uint32_t transparent;    // kDrawnPicture: drawn through its pixels between the margins
  std::int32_t pictureWidth, pictureHeight;  // kDrawnPicture: its own size in pixels
  char detail[kDecodeDetailChars];           // why it failed, in words, when the decoder can tell
};

constexpr std::uint64_t kDecodeInputAt = 4096;
// A view of a section starts at a multiple of the allocation granularity.
constexpr std::uint64_t kDecodePixelsAt = 65536;

}  // namespace preview

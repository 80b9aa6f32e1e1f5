/*
 * Finds out why a file does not play by having DirectShow build a playback graph for it, without
 * running the graph. The result code is sorted first into damaged or not; only for a file not
 * called damaged are the missing parts gathered and joined into one sentence.
 */
#include "MediaPlaybackCheck.h"

#include <dshow.h>
#include <mmsystem.h>

#include <vector>

// Only these three exact codes blame the file; any other failure is put down to the machine by
// CheckPlayback.
bool IsDamagedMediaError(HRESULT code)
{
    constexpr HRESULT kInvalidFileFormat = static_cast<HRESULT>(0x8004022F);  // VFW_E_INVALID_FILE_FORMAT
    constexpr HRESULT kUnknownFileType = static_cast<HRESULT>(0x80040240);    // VFW_E_UNKNOWN_FILE_TYPE
    constexpr HRESULT kFileCorrupt = static_cast<HRESULT>(0x80070570);        // ERROR_FILE_CORRUPT
    return code == kInvalidFileFormat || code == kUnknownFileType || code == kFileCorrupt;
}

namespace {

// The framework's answer to building the playback of the file: a success code
// when every stream found its way to an output.
HRESULT BuildPlayback(const CString& path)
{
    // COM must already be initialised on the calling thread, or the creation fails and that error
    // is returned.
    IGraphBuilder* pGraph = nullptr;
    HRESULT hr = ::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    reinterpret_cast<void**>(&pGraph));
    if (FAILED(hr))
        return hr;
    hr = pGraph->RenderFile(path, nullptr);
    pGraph->Release();
    return hr;
}

}  // namespace

PlaybackCheck CheckPlayback(const CString& path)
{
    PlaybackCheck check;
    const HRESULT built = BuildPlayback(path);
    if (IsDamagedMediaError(built))
    {
        // The missing text stays empty, which callers may rely on.
        check.damaged = true;
        return check;
    }
    std::vector<CString> parts;
    // VFW_S_AUDIO_NOT_RENDERED, VFW_S_VIDEO_NOT_RENDERED and VFW_S_PARTIAL_RENDER
    // are successes that leave a stream unplayed.
    if (FAILED(built) || built == static_cast<HRESULT>(0x00040258) || built == static_cast<HRESULT>(0x00040257) ||
        built == static_cast<HRESULT>(0x00040242))
        parts.push_back(L"the media decoders for its format");
    if (::waveOutGetNumDevs() == 0)
        parts.push_back(L"a sound output device");
    // The graph was built in full and a sound device exists, so no part can be named. Returning
    // here also guarantees parts[0] below.
    if (parts.empty())
    {
        check.missing = L"Windows Media Player could not play this file here.";
        return check;
    }
    check.missing = L"Windows Media Player cannot play this file here: this machine lacks " + parts[0];
    // With both parts the text ends "lacks the media decoders for its format and a sound output
    // device."
    for (size_t i = 1; i < parts.size(); ++i)
        check.missing += L" and " + parts[i];
    check.missing += L".";
    return check;
}

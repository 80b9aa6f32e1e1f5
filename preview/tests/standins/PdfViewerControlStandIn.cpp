#include "PdfViewerControlStandIn.h"

#include <ole2.h>
#include <oleidl.h>

#include <cstdio>
#include <cstring>

namespace pdf_viewer_standin
{

constexpr CLSID kPdfViewerClsid = {0xD8D3A8F6, 0x46EF, 0x4424, {0xAE, 0x49, 0x43, 0x76, 0xF1, 0xFE, 0x1E, 0xB4}};
// Must stay equal to the number CAdobeReaderView::ShowPdf passes to InvokeHelper, since the call
// goes by number and GetIDsOfNames resolves no name.
constexpr DISPID kLoadFileId = 207;
// Doubles as the colour before any load and the answer for a file that names none, so the colour
// alone can't tell these apart; the read flag of ColourOfFile can.
constexpr COLORREF kNoColour = RGB(128, 128, 128);

LRESULT CALLBACK ViewerWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
    {
        PAINTSTRUCT paint;
        HDC hdc = ::BeginPaint(hWnd, &paint);
        RECT client;
        ::GetClientRect(hWnd, &client);
        HBRUSH brush = ::CreateSolidBrush(static_cast<COLORREF>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA)));
        ::FillRect(hdc, &client, brush);
        ::DeleteObject(brush);
        // The file's name in the top corner, for whoever looks at a screenshot.
        wchar_t path[MAX_PATH] = {};
        ::GetWindowTextW(hWnd, path, MAX_PATH);
        // Keeps what follows the last backslash: "C:\a\b.pdf" gives "b.pdf", and a text without a
        // backslash is drawn whole.
        const wchar_t* name = std::wcsrchr(path, L'\\');
        name = name != nullptr ? name + 1 : path;
        ::SetBkMode(hdc, TRANSPARENT);
        ::TextOutW(hdc, 4, 4, name, static_cast<int>(std::wcslen(name)));
        ::EndPaint(hWnd, &paint);
        return 0;
    }
    // Claims the background is erased, because WM_PAINT fills the whole client area anyway;
    // erasing first would only flicker.
    if (message == WM_ERASEBKGND)
        return 1;
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

// One control: a window shown in place in its site's window, and the one call of
// the viewer's dispatch interface the preview makes.
class Control : public IOleObject, public IOleInPlaceObject, public IDispatch
{
public:
    explicit Control(std::shared_ptr<CPdfViewerControlStandIn::Record> record) : m_record(std::move(record))
    {
        ++m_record->made;
        ++m_record->alive;
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown is reached through three bases, so the cast must name one. It has to be the
        // same one each time, as COM compares IUnknown pointers to tell whether two interfaces
        // belong to one object.
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            *ppv = static_cast<IOleObject*>(this);
        else if (riid == IID_IOleInPlaceObject || riid == IID_IOleWindow)
            *ppv = static_cast<IOleInPlaceObject*>(this);
        else if (riid == IID_IDispatch)
            *ppv = static_cast<IDispatch*>(this);
        else
        {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_references)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local because the member is gone after the delete.
        const LONG references = ::InterlockedDecrement(&m_references);
        if (references == 0)
        {
            // The order matters: the window goes and the in-place site is told while the client
            // site is still held, and the record is updated before the delete destroys m_record.
            Deactivate();
            SetClientSite(nullptr);
            --m_record->alive;
            delete this;
        }
        return static_cast<ULONG>(references);
    }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* pSite) override
    {
        // The new site is referenced before the old one is released, so that setting the same site
        // again can't drop its last reference in between.
        if (pSite != nullptr)
            pSite->AddRef();
        if (m_pSite != nullptr)
            m_pSite->Release();
        m_pSite = pSite;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** ppSite) override
    {
        *ppSite = m_pSite;
        if (m_pSite != nullptr)
            m_pSite->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override
    {
        Deactivate();
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    // Treats every verb as "activate in place" and ignores its number. A second call with the
    // window still there changes nothing; after Close or InPlaceDeactivate it makes a new window
    // from the path and colour kept.
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite* pActiveSite, LONG, HWND hwndParent, LPCRECT lprcPosRect) override
    {
        if (m_hWnd != nullptr)
            return S_OK;
        // In place in the site's window, as a windowed control is.
        IOleClientSite* pSite = m_pSite != nullptr ? m_pSite : pActiveSite;
        HWND hParent = hwndParent;
        if (pSite != nullptr &&
            SUCCEEDED(pSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&m_pInPlaceSite))))
        {
            // CanInPlaceActivate is compared with S_OK itself, since a site refuses with S_FALSE,
            // which SUCCEEDED would accept. Once OnInPlaceActivate succeeds the site pointer is
            // kept, which obliges Deactivate to send the matching OnInPlaceDeactivate.
            if (m_pInPlaceSite->CanInPlaceActivate() == S_OK && SUCCEEDED(m_pInPlaceSite->OnInPlaceActivate()))
            {
                HWND hSiteWindow = nullptr;
                if (SUCCEEDED(m_pInPlaceSite->GetWindow(&hSiteWindow)) && hSiteWindow != nullptr)
                    hParent = hSiteWindow;
            }
            else
            {
                // The site did not activate, so it is forgotten here; otherwise Deactivate would
                // report the end of an activation that never began. The caller's window then
                // serves as the parent.
                m_pInPlaceSite->Release();
                m_pInPlaceSite = nullptr;
            }
        }
        if (hParent == nullptr)
            return E_UNEXPECTED;
        // Without a rectangle the window starts with no size and waits for SetObjectRects. A
        // rectangle of 10, 20, 110, 70 gives a window at 10, 20 that is 100 wide and 50 high.
        const RECT rect = lprcPosRect != nullptr ? *lprcPosRect : RECT{};
        m_hWnd = ::CreateWindowExW(0, CPdfViewerControlStandIn::kWindowClass, m_path.c_str(),
                                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.left, rect.top,
                                   rect.right - rect.left, rect.bottom - rect.top, hParent, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
        if (m_hWnd == nullptr)
            return E_FAIL;
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, static_cast<LONG_PTR>(m_colour));
        return S_OK;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return OLEOBJ_E_NOVERBS; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* pClsid) override
    {
        *pClsid = kPdfViewerClsid;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* pStatus) override
    {
        *pStatus = 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject
    STDMETHODIMP GetWindow(HWND* phWnd) override
    {
        *phWnd = m_hWnd;
        return m_hWnd != nullptr ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override
    {
        Deactivate();
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    // The clipping rectangle is ignored, and a call before activation is not remembered: DoVerb
    // takes its position from its own argument.
    STDMETHODIMP SetObjectRects(LPCRECT lprcPosRect, LPCRECT) override
    {
        if (m_hWnd != nullptr && lprcPosRect != nullptr)
            ::MoveWindow(m_hWnd, lprcPosRect->left, lprcPosRect->top, lprcPosRect->right - lprcPosRect->left,
                         lprcPosRect->bottom - lprcPosRect->top, TRUE);
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // IDispatch: LoadFile (a BSTR path, a VT_BOOL answer) and nothing else.
    STDMETHODIMP GetTypeInfoCount(UINT* pCount) override
    {
        *pCount = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* pParams, VARIANT* pResult, EXCEPINFO*,
                        UINT*) override
    {
        // The kind is a set of flags, and a caller may combine the method flag with a property
        // flag, so only its bit is tested.
        if (id != kLoadFileId || !(kind & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        if (pParams == nullptr || pParams->cArgs != 1 || pParams->rgvarg[0].vt != VT_BSTR)
            return DISP_E_BADPARAMCOUNT;
        // A null BSTR stands for an empty string, and a wstring must not be built from a null
        // pointer.
        m_path = pParams->rgvarg[0].bstrVal != nullptr ? pParams->rgvarg[0].bstrVal : L"";
        // Noted before the file is opened, so a load that fails is in the record too.
        m_record->loaded.push_back(m_path);
        bool read = false;
        m_colour = CPdfViewerControlStandIn::ColourOfFile(m_path, &read);
        if (m_hWnd != nullptr)
        {
            ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, static_cast<LONG_PTR>(m_colour));
            ::SetWindowTextW(m_hWnd, m_path.c_str());
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        // The caller may want no answer. A file that can't be read still gives S_OK, and only the
        // boolean says so.
        if (pResult != nullptr)
        {
            ::VariantInit(pResult);
            pResult->vt = VT_BOOL;
            pResult->boolVal = read ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }

private:
    // Private, so that a control can end only through Release and never on the stack or by an
    // outside delete.
    ~Control() = default;

    // Shared by Close, InPlaceDeactivate and the last Release, which may follow one another: each
    // part clears its pointer, so a repeated call does nothing.
    void Deactivate()
    {
        if (m_hWnd != nullptr)
        {
            ::DestroyWindow(m_hWnd);
            m_hWnd = nullptr;
        }
        if (m_pInPlaceSite != nullptr)
        {
            m_pInPlaceSite->OnInPlaceDeactivate();
            m_pInPlaceSite->Release();
            m_pInPlaceSite = nullptr;
        }
    }

    std::shared_ptr<CPdfViewerControlStandIn::Record> m_record;
    // Starts at one for whoever calls new; CreateInstance gives that reference back.
    LONG m_references = 1;
    IOleClientSite* m_pSite = nullptr;
    IOleInPlaceSite* m_pInPlaceSite = nullptr;
    HWND m_hWnd = nullptr;
    std::wstring m_path;
    COLORREF m_colour = kNoColour;
};

class Factory : public IClassFactory
{
public:
    explicit Factory(std::shared_ptr<CPdfViewerControlStandIn::Record> record) : m_record(std::move(record)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory)
        {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_references)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG references = ::InterlockedDecrement(&m_references);
        if (references == 0)
            delete this;
        return static_cast<ULONG>(references);
    }
    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (pOuter != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* pControl = new Control(m_record);
        const HRESULT hr = pControl->QueryInterface(riid, ppv);
        // Drops the creator's reference. After a successful query the count goes 1, 2, 1 and the
        // caller owns the control; after a refused one it goes from 1 to 0, and the control is
        // deleted, counted in made but no longer in alive.
        pControl->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    std::shared_ptr<CPdfViewerControlStandIn::Record> m_record;
    LONG m_references = 1;
};

} // namespace pdf_viewer_standin

CPdfViewerControlStandIn::CPdfViewerControlStandIn() : m_record(std::make_shared<Record>())
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = pdf_viewer_standin::ViewerWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassW(&windowClass);  // fails harmlessly when an earlier stand-in registered it
    m_pFactory = new pdf_viewer_standin::Factory(m_record);
    if (FAILED(::CoRegisterClassObject(pdf_viewer_standin::kPdfViewerClsid, m_pFactory, CLSCTX_INPROC_SERVER,
                                       REGCLS_MULTIPLEUSE, &m_cookie)))
        m_cookie = 0;
}

CPdfViewerControlStandIn::~CPdfViewerControlStandIn()
{
    // A zero cookie means the registration failed and there is nothing to revoke. Revoking comes
    // first, so that COM hands out no more controls before the factory is released.
    if (m_cookie != 0)
        ::CoRevokeClassObject(m_cookie);
    m_pFactory->Release();
}

COLORREF CPdfViewerControlStandIn::ColourOfFile(const std::wstring& path, bool* pRead)
{
    // Set first, so that each early return below leaves it false.
    if (pRead != nullptr)
        *pRead = false;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return pdf_viewer_standin::kNoColour;
    // Zero-filled and read one byte short, so at least one zero ends the text for strstr and
    // sscanf. Only the first 511 bytes are searched, so the colour line has to stand near the
    // beginning.
    char head[512] = {};
    DWORD got = 0;
    const BOOL read = ::ReadFile(file, head, sizeof(head) - 1, &got, nullptr);
    ::CloseHandle(file);
    if (!read || got < 5 || std::memcmp(head, "%PDF-", 5) != 0)
        return pdf_viewer_standin::kNoColour;
    // The signature alone makes the file count as read, even if no colour is found below.
    if (pRead != nullptr)
        *pRead = true;
    // The newline in the pattern ties the match to the start of a line.
    const char* line = std::strstr(head, "\n%Colour ");
    int red = 0, green = 0, blue = 0;
    // Nine is the length of the pattern, newline and blank included, so the scan starts at the
    // numbers. "%Colour 255 0 10" gives RGB(255, 0, 10); fewer than three numbers give the grey.
    if (line == nullptr || std::sscanf(line + 9, "%d %d %d", &red, &green, &blue) != 3)
        return pdf_viewer_standin::kNoColour;
    return RGB(red, green, blue);
}

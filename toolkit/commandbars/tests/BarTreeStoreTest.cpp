// The stored bar tree without a frame: a toolbar holding every kind of
// control goes through the archive exchange and comes back equal, with its
// popup bar, its combo's items and its original set; damaged images (cut
// short anywhere, counts beyond reason, controls of unknown kinds or ids out
// of range, a popup that opens itself) never crash and never smuggle a
// control in.
#include "BarTreeExchange.h"
#include "CKitCommandBars.h"
#include "CKitControlComboBox.h"
#include "CKitControlComboBoxList.h"
#include "CKitControlEdit.h"
#include "CKitMenuBar.h"
#include "CKitPopupBar.h"
#include "CKitPropExchangeArchive.h"
#include "CKitPropExchangeRegistry.h"
#include "CKitToolBar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace
{

using Bytes = std::vector<BYTE>;

// Owns one reference to each bar.
struct BarList
{
    // Releases what the list holds on every way out of a scope, also when a failed ASSERT returns
    // early or a load stops half-way with some bars already read. Pass a BarList by reference: a
    // copy would release the same bars a second time.
    ~BarList()
    {
        for (CKitCommandBar* pBar : bars)
            pBar->InternalRelease();
    }
    // Returns the first bar with the id, or nullptr when there is none. The pointer is borrowed:
    // it adds no reference and is good only while the list lives.
    CKitCommandBar* Find(int nBarId) const
    {
        for (CKitCommandBar* pBar : bars)
            if (pBar->GetBarId() == nBarId)
                return pBar;
        return nullptr;
    }
    // Filled by CollectForSave or LoadBarTree. Each entry must stand for one reference, because
    // the destructor gives up one per entry, duplicates included.
    std::vector<CKitCommandBar*> bars;
};

class BarTree : public testing::Test
{
protected:
    // Each test gets a CKitCommandBars of its own, so no bars or ids carry over from one test to
    // the next.
    void SetUp() override { m_pBars = new CKitCommandBars; }
    void TearDown() override { m_pBars->InternalRelease(); }

    // The image SaveBarTree writes for the bars (empty when it fails).
    Bytes Store(const std::vector<CKitCommandBar*>& bars)
    {
        // The options stand outside the inner block because the exchange holds just their address,
        // as an integer in m_dwData; they must outlive both the exchange and the archive.
        CBarTreeOptions options;
        options.pCommandBars = m_pBars;
        CMemFile file;
        BOOL bStored = FALSE;
        {
            // The block ends the archive before the file is measured. CArchive buffers what it
            // writes, so a length read earlier could miss the tail of the image.
            CArchive ar(&file, CArchive::store);
            CKitPropExchangeArchive exchange(ar);
            exchange.m_dwData = reinterpret_cast<DWORD_PTR>(&options);
            bStored = m_pBars->SaveBarTree(&exchange, bars);
            // Close flushes the last buffered bytes into the file. After a failed save, Abort
            // drops them instead and does not throw.
            if (bStored)
                ar.Close();
            else
                ar.Abort();
        }
        if (!bStored)
            return {};
        // The length has to be read before Detach, which leaves the file empty.
        const auto nSize = static_cast<size_t>(file.GetLength());
        // Detach hands the buffer over to the caller. CMemFile allocates it with malloc, hence the
        // free once the bytes are copied.
        BYTE* pBytes = file.Detach();
        Bytes bytes(pBytes, pBytes + nSize);
        std::free(pBytes);
        return bytes;
    }

    // The bars and their collected popups, as SaveLayout gathers them.
    Bytes StoreCollected(CKitCommandBar* pBar)
    {
        CBarTreeOptions options;
        // Holds the collected bars until Store has written them; its destructor runs after the
        // return value is made. CollectForSave therefore has to hand over a reference with each
        // bar it adds.
        BarList collected;
        // Starts far above the ids 300 to 306 that the tests give their toolbars, so ids taken
        // from here on do not meet those.
        int nNextId = 0x1000000;
        pBar->CollectForSave(&nNextId, collected.bars, options);
        return Store(collected.bars);
    }

    // Reads an image into the list and returns what LoadBarTree says. On failure the list may
    // still hold bars read before the error; the caller's BarList releases them, and their popups
    // are left unresolved.
    BOOL Load(const Bytes& bytes, BarList& loaded)
    {
        CBarTreeOptions options;
        options.pCommandBars = m_pBars;
        // CMemFile takes a pointer to writable bytes, so it works on a copy. An empty image
        // becomes a null pointer with size 0, which the cut-short test uses for its first length.
        Bytes copy = bytes;
        CMemFile file(copy.empty() ? nullptr : copy.data(), static_cast<UINT>(copy.size()));
        CArchive ar(&file, CArchive::load);
        CKitPropExchangeArchive exchange(ar);
        exchange.m_dwData = reinterpret_cast<DWORD_PTR>(&options);
        const BOOL bLoaded = m_pBars->LoadBarTree(&exchange, loaded.bars);
        // Abort cuts the archive loose from the file first, so that its destructor does not touch
        // the file later. Detach then takes away the buffer, which belongs to the vector and not
        // to the file.
        ar.Abort();
        file.Detach();
        // Popups are tied to their bars only after the whole list is read, because the bar a popup
        // opens may stand later in the image than the popup itself.
        if (bLoaded)
            for (CKitCommandBar* pBar : loaded.bars)
                pBar->ResolvePopupReferences(loaded.bars);
        return bLoaded;
    }

    CKitCommandBars* m_pBars = nullptr;
};

// A toolbar (id 300) with a button, a label, a popup with its own bar, a
// split button, an edit field and a combo box, and its original set.
CKitToolBar* MakeToolBar()
{
    // The caller receives the reference that new gives and ends it with InternalRelease, as the
    // tests do on their last line.
    auto* pBar = new CKitToolBar;
    pBar->m_nBarId = 300;
    // Title, flags and icon size differ from the defaults the exchange is given for them (empty, 0
    // and 0 x 0, see WriteBarHead), so a key that got lost would show up as a changed value.
    pBar->m_strTitle = L"Finder";
    pBar->m_dwFlags = 0x3F;
    pBar->m_szIcons = CSize(24, 24);
    CKitControls* pControls = pBar->GetControls();

    CKitControl* pButton = pControls->Add(kControlButton, 0x8001);
    pButton->SetCaption(L"&Find");
    // With a custom caption set, GetCaption answers "Look" and not "Find"; the round-trip test
    // checks this on the loaded button.
    pButton->m_strCustomCaption = L"Look";
    pButton->m_strTooltip = L"Find a file";
    pButton->m_strDescription = L"Finds a file by name";
    pButton->m_strParameter = L"p";
    pButton->m_dwTag = 77;
    pButton->m_nStyle = 3;
    pButton->m_nCustomStyle = 1;
    pButton->m_dwHideFlags = kHideByUser;
    pButton->m_bDefaultItem = TRUE;

    // Takes index 1. The round-trip test removes it, which moves the popup, split button, edit
    // field and combo box down to indexes 1 to 4.
    pControls->Add(kControlLabel, 0)->SetCaption(L"Drive:");

    auto* pPopupBar = CKitPopupBar::NewPopupBar(nullptr);
    pPopupBar->GetControls()->Add(kControlButton, 0x8002)->SetCaption(L"One");
    pPopupBar->GetControls()->Add(kControlButton, 0x8003)->SetCaption(L"Two");
    pPopupBar->m_bDoubleGripper = TRUE;
    auto* pPopup = new CKitControlPopup(kControlPopup);
    // The popup takes over the reference from NewPopupBar, so nothing is released here. A second
    // popup on the same bar would need an InternalAddRef first, as in the test of the popup that
    // opens its own bar.
    pPopup->SetCommandBar(pPopupBar);
    pControls->Add(pPopup, 0)->SetCaption(L"More");
    pPopup->SetBeginGroup(TRUE);

    // The same class as the popup above, told apart by its type. Loading has to restore the type
    // as well as the class, and the test checks both.
    auto* pSplit = new CKitControlPopup(kControlSplitButtonPopup);
    pControls->Add(pSplit, 0x8004)->SetCaption(L"Split");

    auto* pEdit = new CKitControlEdit;
    pControls->Add(pEdit, 0x8005)->SetCaption(L"Name");
    pEdit->m_nFieldWidth = 120;
    pEdit->m_bShowLabel = TRUE;
    pEdit->m_bReadOnly = TRUE;
    pEdit->m_strEditHint = L"file name";

    auto* pCombo = new CKitControlComboBox;
    pControls->Add(pCombo, 0x8006)->SetCaption(L"Kind");
    pCombo->m_nFieldWidth = 150;
    pCombo->SetDropDown(TRUE);
    pCombo->m_nDropDownItemCount = 5;
    pCombo->m_bAutoCompleteList = TRUE;
    // Added in an order that sorting would not give: after loading, item 1 must still be
    // "Documents".
    pCombo->AddString(L"Pictures");
    pCombo->AddString(L"Documents");
    return pBar;
}

TEST_F(BarTree, EveryKindOfControlComesBackEqual)
{
    CKitToolBar* pBar = MakeToolBar();
    // The order matters: the original set is taken while all six controls are there, and the
    // removal that follows leaves five. The test relies on this 6 against 5.
    pBar->GetControls()->CreateOriginalControls();
    pBar->GetControls()->Remove(1);  // the label goes: the bar differs from its original set
    const Bytes bytes = StoreCollected(pBar);
    ASSERT_FALSE(bytes.empty());

    BarList loaded;
    ASSERT_TRUE(Load(bytes, loaded));
    // The cast also proves that the stored class came back, not just some bar with the id 300.
    auto* pLoaded = dynamic_cast<CKitToolBar*>(loaded.Find(300));
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->m_strTitle, CString(L"Finder"));
    EXPECT_EQ(pLoaded->m_dwFlags, 0x3Fu);
    EXPECT_EQ(pLoaded->m_szIcons, CSize(24, 24));
    CKitControls* pControls = pLoaded->GetControls();
    // Fatal on a mismatch, since the checks below fetch controls by fixed index: 0 button, 1
    // popup, 2 split button, 3 edit field, 4 combo box.
    ASSERT_EQ(pControls->GetCount(), 5);
    EXPECT_TRUE(pControls->IsEqualTo(pBar->GetControls()));
    for (int i = 0; i < pControls->GetCount(); ++i)
    {
        EXPECT_EQ(pControls->GetAt(i)->GetRuntimeClass(), pBar->GetControls()->GetAt(i)->GetRuntimeClass()) << i;
        EXPECT_EQ(pControls->GetAt(i)->GetIndex(), i);
    }
    CKitControl* pButton = pControls->GetAt(0);
    EXPECT_EQ(pButton->m_dwTag, 77u);
    EXPECT_EQ(pButton->m_dwHideFlags, kHideByUser);
    EXPECT_TRUE(pButton->m_bDefaultItem);
    EXPECT_EQ(pButton->GetCaption(), CString(L"Look"));

    // This link is made by ResolvePopupReferences in Load; reading the popup alone does not yet
    // give it the loaded bar.
    CKitCommandBar* pPopupBar = pControls->GetAt(1)->GetCommandBar();
    ASSERT_NE(pPopupBar, nullptr) << "the popup opens its loaded bar";
    EXPECT_TRUE(pPopupBar->IsKindOf(RUNTIME_CLASS(CKitPopupBar)));
    EXPECT_EQ(pPopupBar->GetControls()->GetCount(), 2);
    EXPECT_TRUE(static_cast<CKitPopupBar*>(pPopupBar)->m_bDoubleGripper);
    EXPECT_EQ(pPopupBar->GetPosition(), kBarPopup);
    EXPECT_EQ(pControls->GetAt(2)->GetType(), kControlSplitButtonPopup);

    auto* pEdit = dynamic_cast<CKitControlEdit*>(pControls->GetAt(3));
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->m_nFieldWidth, 120);
    EXPECT_TRUE(pEdit->m_bShowLabel);
    EXPECT_TRUE(pEdit->m_bReadOnly);
    EXPECT_EQ(pEdit->m_strEditHint, CString(L"file name"));

    auto* pCombo = dynamic_cast<CKitControlComboBox*>(pControls->GetAt(4));
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(pCombo->m_nFieldWidth, 150);
    EXPECT_TRUE(pCombo->m_bDropDown);
    // Copying the m_bDropDown flag would not be enough: loading must also build the field that
    // goes with it.
    EXPECT_NE(pCombo->GetEditWindow(), nullptr) << "a drop-down combo gets its field";
    EXPECT_EQ(pCombo->m_nDropDownItemCount, 5);
    EXPECT_TRUE(pCombo->m_bAutoCompleteList);
    ASSERT_NE(pCombo->GetList(), nullptr);
    ASSERT_EQ(pCombo->GetList()->GetItemCount(), 2);
    EXPECT_EQ(pCombo->GetList()->GetItemText(1), CString(L"Documents"));
    EXPECT_EQ(pCombo->GetList()->GetPosition(), 6) << "the list stays a list";

    CKitControls* pOriginal = pControls->GetOriginalControls();
    ASSERT_NE(pOriginal, nullptr) << "the original set travels with the bar";
    // Six controls, the label included, while the bar itself has five. That difference is why
    // IsChanged has to answer true below.
    EXPECT_EQ(pOriginal->GetCount(), 6);
    EXPECT_TRUE(pOriginal->IsEqualTo(pBar->GetControls()->GetOriginalControls()));
    EXPECT_TRUE(pControls->IsChanged());
    pBar->InternalRelease();
}

TEST_F(BarTree, TemporaryControlsAndBarOwnControlsStayOut)
{
    auto* pBar = new CKitToolBar;
    pBar->m_nBarId = 301;
    pBar->GetControls()->Add(kControlButton, 0x8001)->SetCaption(L"Kept");
    // The final TRUE sets this control apart from the one above; the loaded bar must come back
    // without it.
    pBar->GetControls()->Add(kControlButton, 0x8002, CString(), -1, TRUE)->SetCaption(L"Temporary");
    const Bytes bytes = StoreCollected(pBar);
    BarList loaded;
    ASSERT_TRUE(Load(bytes, loaded));
    ASSERT_EQ(loaded.bars.size(), 1u);
    ASSERT_EQ(loaded.bars[0]->GetControls()->GetCount(), 1);
    EXPECT_EQ(loaded.bars[0]->GetControls()->GetAt(0)->GetCaption(), CString(L"Kept"));
    pBar->InternalRelease();
}

// Every image cut short fails as a whole; nothing half-read comes out.
TEST_F(BarTree, AnImageCutShortAnywhereLoadsNothing)
{
    CKitToolBar* pBar = MakeToolBar();
    pBar->GetControls()->CreateOriginalControls();
    const Bytes bytes = StoreCollected(pBar);
    // Guards the loop below: if storing failed, the image would be empty, the loop would run zero
    // times and the test would pass without checking anything.
    ASSERT_GT(bytes.size(), 100u);
    // Tries every length from 0 up to one byte short of the whole image. The full length is left
    // out because it loads.
    for (size_t nLength = 0; nLength < bytes.size(); ++nLength)
    {
        BarList loaded;
        EXPECT_FALSE(Load(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nLength)), loaded))
            << nLength << " of " << bytes.size() << " bytes";
    }
    pBar->InternalRelease();
}

// Stored controls the program must not take: each is read past and
// refused, its neighbours load.
struct RefusedControlCase
{
    // Becomes the end of the test's name, so each case needs its own name, made of letters and
    // digits, as googletest requires.
    const char* name;
    int nType;
    int nId;
};

// googletest finds this overload by itself when it reports a parameter; without it the struct
// would be printed as raw bytes.
void PrintTo(const RefusedControlCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedControls : public BarTree, public testing::WithParamInterface<RefusedControlCase>
{
};

TEST_P(RefusedControls, AreSkippedAndTheirNeighboursLoad)
{
    const RefusedControlCase& c = GetParam();
    auto* pBar = new CKitToolBar;
    pBar->m_nBarId = 302;
    pBar->GetControls()->Add(kControlButton, 0x8001)->SetCaption(L"Before");
    // Added as an ordinary button so that it is built and stored like its neighbours; type and id
    // are then overwritten directly, past whatever checks Add makes.
    CKitControl* pBad = pBar->GetControls()->Add(kControlButton, 0x8002);
    pBad->m_nType = c.nType;
    pBad->m_nId = c.nId;
    pBar->GetControls()->Add(kControlButton, 0x8003)->SetCaption(L"After");
    const Bytes bytes = StoreCollected(pBar);
    BarList loaded;
    ASSERT_TRUE(Load(bytes, loaded));
    CKitControls* pControls = loaded.Find(302)->GetControls();
    // Two controls with the right captions show that the refused one was read to its end: had the
    // reading stopped short, "After" would have started at the wrong byte.
    ASSERT_EQ(pControls->GetCount(), 2);
    EXPECT_EQ(pControls->GetAt(0)->GetCaption(), CString(L"Before"));
    EXPECT_EQ(pControls->GetAt(1)->GetCaption(), CString(L"After"));
    EXPECT_EQ(pControls->m_nRefusedOnLoad, 1);
    pBar->InternalRelease();
}

// Cases with a bad type keep the good id 0x8002, and cases with a bad id keep the button type, so
// each has a single ground for refusal. 0x10000 is 65536, one more than 16 bits hold; 9400 and
// 9403 do fit, so a range check alone would let them through.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedControls,
    testing::Values(RefusedControlCase{"UnknownType", 9, 0x8002}, RefusedControlCase{"TypeZero", 0, 0x8002},
                    RefusedControlCase{"ComboTypeOnAButton", kControlComboBox, 0x8002},
                    RefusedControlCase{"IdAboveTheCommandRange", kControlButton, 0x10000},
                    RefusedControlCase{"NegativeId", kControlButton, -7},
                    RefusedControlCase{"ExpandButtonId", kControlButton, 9400},
                    RefusedControlCase{"MdiCloseId", kControlButton, 9403}),
    [](const testing::TestParamInfo<RefusedControlCase>& info) { return std::string(info.param.name); });

// The keys every bar writes before its controls, in the order the bars write them.
void WriteBarHead(CKitPropExchange* pPX, int nBarId)
{
    // The exchange functions take their values by reference, since the same calls serve loading,
    // so even constants need a variable here. The order of the calls must match what a bar reads,
    // or later values would be taken from the wrong bytes.
    int nType = kBarTypeToolBar;
    int nPosition = kBarTop;
    DWORD dwZero = 0;
    CString strTitle = L"Damaged";
    BOOL bCustomizable = TRUE;
    int nWidth = 0;
    SIZE szIcons{0, 0};
    ExchangeLong(pPX, L"Type", nType, 1);
    ExchangeLong(pPX, L"Position", nPosition, 0);
    ExchangeLong(pPX, L"BarID", nBarId, 0);
    bartree::ExchangeDword(pPX, L"Flags", dwZero, 0);
    bartree::ExchangeDword(pPX, L"Style", dwZero, 0);
    ExchangeString(pPX, L"Title", strTitle, L"");
    ExchangeBool(pPX, L"Customizable", bCustomizable, TRUE);
    ExchangeLong(pPX, L"MRUWidth", nWidth, 0);
    ExchangeSize(pPX, L"IconSize", szIcons, SIZE{0, 0});
}

// An image written by hand: one toolbar whose "Controls" count is given,
// followed by a few bytes of nothing.
Bytes ImageWithControlCount(DWORD nCount, DWORD nBars = 1)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CKitPropExchangeArchive exchange(ar);
        CKitPropSectionRef tree(exchange.OpenSection(L"CommandBars"));
        // The count is written as given and need not match what follows: exactly one bar is
        // stored, whatever nBars says.
        tree->StoreCount(nBars);
        // A real bar is needed just for ExchangeInstance to write its class record. The bar's own
        // properties are not stored; WriteBarHead supplies them.
        auto* pBar = new CKitToolBar;
        CObject* pObject = pBar;
        tree->ExchangeInstance(&pObject, RUNTIME_CLASS(CKitCommandBar));
        WriteBarHead(tree.Get(), 303);
        tree->StoreCount(nCount);
        // Sixteen zero bytes after the count, so that a reader which accepts the count finds
        // something there that is not a control.
        const BYTE filler[16] = {};
        ar.Write(filler, sizeof(filler));
        // Flushes the archive into the file, whose length is read right after this block.
        ar.Close();
        pBar->InternalRelease();
    }
    const auto nSize = static_cast<size_t>(file.GetLength());
    BYTE* pBytes = file.Detach();
    Bytes bytes(pBytes, pBytes + nSize);
    std::free(pBytes);
    return bytes;
}

TEST_F(BarTree, CountsBeyondReasonEndTheLoad)
{
    // Each load gets a list of its own, so bars left by one failed load cannot mix with those of
    // the next.
    BarList loaded;
    EXPECT_FALSE(Load(ImageWithControlCount(bartree::kMaxStoredControls + 1), loaded)) << "controls";
    BarList loaded2;
    // 0x7FFFFFFF is the largest positive signed 32-bit number. It has to be turned down as a
    // count, before any space is set aside for that many controls.
    EXPECT_FALSE(Load(ImageWithControlCount(0x7FFFFFFF), loaded2)) << "controls, a huge count";
    BarList loaded3;
    EXPECT_FALSE(Load(ImageWithControlCount(0, bartree::kMaxStoredBars + 1), loaded3)) << "bars";
    BarList loaded4;
    // Here the count itself is plausible, so the load must fail on the missing controls and not on
    // the limit.
    EXPECT_FALSE(Load(ImageWithControlCount(3), loaded4)) << "three controls announced, none there";
}

TEST_F(BarTree, ValuesOutOfRangeAreKeptToWhatABarCanShow)
{
    auto* pBar = new CKitToolBar;
    pBar->m_nBarId = 304;
    // Each side is limited on its own: after the round trip 100000 becomes kMaxIconSide and -3
    // becomes 0.
    pBar->m_szIcons = CSize(100000, -3);
    auto* pEdit = new CKitControlEdit;
    pBar->GetControls()->Add(pEdit, 0x8001);
    // A field width out of range falls back to 100 on either side, for -5 here as for 2000000
    // below. The item count and the custom style move to a limit instead: 0 becomes 1 and 42
    // becomes 3.
    pEdit->m_nFieldWidth = -5;
    auto* pCombo = new CKitControlComboBox;
    pBar->GetControls()->Add(pCombo, 0x8002);
    pCombo->m_nFieldWidth = 2000000;
    pCombo->m_nDropDownItemCount = 0;
    pCombo->m_nCustomStyle = 42;
    const Bytes bytes = StoreCollected(pBar);
    BarList loaded;
    ASSERT_TRUE(Load(bytes, loaded));
    CKitCommandBar* pLoaded = loaded.Find(304);
    EXPECT_EQ(pLoaded->m_szIcons, CSize(bartree::kMaxIconSide, 0));
    auto* pLoadedEdit = dynamic_cast<CKitControlEdit*>(pLoaded->GetControls()->GetAt(0));
    auto* pLoadedCombo = dynamic_cast<CKitControlComboBox*>(pLoaded->GetControls()->GetAt(1));
    ASSERT_NE(pLoadedEdit, nullptr);
    ASSERT_NE(pLoadedCombo, nullptr);
    EXPECT_EQ(pLoadedEdit->m_nFieldWidth, 100);
    EXPECT_EQ(pLoadedCombo->m_nFieldWidth, 100);
    EXPECT_EQ(pLoadedCombo->m_nDropDownItemCount, 1);
    EXPECT_EQ(pLoadedCombo->m_nCustomStyle, 3);
    pBar->InternalRelease();
}

// A popup bar that holds a popup opening that same bar: loading ends.
TEST_F(BarTree, APopupThatOpensItsOwnBarResolvesWithoutEndlessNesting)
{
    auto* pBar = new CKitToolBar;
    pBar->m_nBarId = 305;
    auto* pPopupBar = CKitPopupBar::NewPopupBar(nullptr);
    // The same number StoreCollected starts its counter from, so the popup bar already carries the
    // first id of that range.
    pPopupBar->m_nBarId = 0x1000000;
    auto* pOuter = new CKitControlPopup;
    pOuter->SetCommandBar(pPopupBar);
    pBar->GetControls()->Add(pOuter, 0);
    auto* pInner = new CKitControlPopup;
    // Two popups now hold this bar and each takes over one reference; without the extra one, the
    // second release would hit a bar that is already gone.
    pPopupBar->InternalAddRef();
    pInner->SetCommandBar(pPopupBar);
    pPopupBar->GetControls()->Add(pInner, 0);
    const Bytes bytes = StoreCollected(pBar);
    ASSERT_FALSE(bytes.empty());
    BarList loaded;
    ASSERT_TRUE(Load(bytes, loaded));
    // The popup bar is reached twice, from the toolbar and from itself, but must be stored and
    // loaded once: two bars in all.
    EXPECT_EQ(loaded.bars.size(), 2u);
    CKitCommandBar* pLoadedPopup = loaded.Find(305)->GetControls()->GetAt(0)->GetCommandBar();
    ASSERT_NE(pLoadedPopup, nullptr);
    EXPECT_EQ(pLoadedPopup->GetControls()->GetAt(0)->GetCommandBar(), pLoadedPopup);
    // The cycle of references is broken by hand so the bars can go.
    static_cast<CKitControlPopup*>(pLoadedPopup->GetControls()->GetAt(0))->SetCommandBar(nullptr);
    // The source side has the same cycle. While pInner holds pPopupBar, releasing the toolbar
    // would not bring the popup bar's count to zero.
    pInner->SetCommandBar(nullptr);
    pBar->InternalRelease();
}

// A menu bar's controls kept for the other menus of an MDI frame: written
// by hand as another build might have stored them (one sound set, one with a
// menu id out of range, one stored twice), read, then stored and read again.
TEST_F(BarTree, MenuBarKeepsTheControlsOfOtherMenus)
{
    // Builds a loose set of buttons that belongs to no bar. The caller owns the set and releases
    // it after writing it.
    const auto controlsOf = [](const std::vector<int>& ids) {
        auto* pControls = new CKitControls;
        for (int nId : ids)
            pControls->Add(kControlButton, nId)->SetCaption(L"Item");
        return pControls;
    };
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CKitPropExchangeArchive exchange(ar);
        CKitPropSectionRef tree(exchange.OpenSection(L"CommandBars"));
        tree->StoreCount(1);
        auto* pMenuBar = new CKitMenuBar;
        CObject* pObject = pMenuBar;
        tree->ExchangeInstance(&pObject, RUNTIME_CLASS(CKitCommandBar));
        WriteBarHead(tree.Get(), 1);
        // The bar's own controls come straight after the bar head, followed by the menu bar's own
        // keys and then by the kept sets.
        CKitControls* pOwn = controlsOf({0x8001, 0x8002});
        pOwn->ExchangeControls(tree.Get());
        pOwn->InternalRelease();
        BOOL bTrue = TRUE;
        BOOL bFalse = FALSE;
        ExchangeBool(tree.Get(), L"BuiltIn", bTrue, TRUE);
        ExchangeBool(tree.Get(), L"TearOff", bFalse, FALSE);
        ExchangeBool(tree.Get(), L"Closeable", bTrue, TRUE);
        ExchangeBool(tree.Get(), L"ContextMenuPresent", bTrue, TRUE);
        int nResourceId = 128;
        ExchangeLong(tree.Get(), L"ResourceId", nResourceId, 0);
        // Id 130 comes twice, with three controls and then with one, so the count tells which set
        // was taken. 0x12345 is 74565, more than 16 bits hold. It stands between the other two, so
        // its controls must be read past for the third record to be found.
        const std::pair<long, std::vector<int>> menus[] = {
            {130, {0x8101, 0x8102, 0x8103}}, {0x12345, {0x8201}}, {130, {0x8301}}};
        tree->StoreCount(3);
        for (const auto& menu : menus)
        {
            long nMenuId = menu.first;
            ExchangeLong(tree.Get(), L"Id", nMenuId, 0);
            CKitControls* pKept = controlsOf(menu.second);
            pKept->ExchangeControls(tree.Get());
            pKept->InternalRelease();
        }
        ar.Close();
        pMenuBar->InternalRelease();
    }
    const auto nSize = static_cast<size_t>(file.GetLength());
    BYTE* pBytes = file.Detach();
    const Bytes bytes(pBytes, pBytes + nSize);
    std::free(pBytes);

    BarList loaded;
    ASSERT_TRUE(Load(bytes, loaded));
    auto* pLoaded = dynamic_cast<CKitMenuBar*>(loaded.Find(1));
    ASSERT_NE(pLoaded, nullptr);
    // Comes from the "ResourceId" key written as 128 above.
    EXPECT_EQ(pLoaded->GetDefaultMenuId(), 128u);
    EXPECT_EQ(pLoaded->GetControls()->GetCount(), 2);
    ASSERT_NE(pLoaded->GetKeptMenuControls(130), nullptr);
    EXPECT_EQ(pLoaded->GetKeptMenuControls(130)->GetCount(), 3) << "the first set of a menu stored twice wins";
    EXPECT_EQ(pLoaded->GetKeptMenuControls(0x12345), nullptr) << "a menu id out of range is dropped";

    // Stored again as this build stores it, and read back the same.
    const Bytes again = Store({pLoaded});
    BarList reloaded;
    ASSERT_TRUE(Load(again, reloaded));
    auto* pReloaded = dynamic_cast<CKitMenuBar*>(reloaded.Find(1));
    ASSERT_NE(pReloaded, nullptr);
    // Checked before the comparison, which would otherwise go through a null pointer.
    ASSERT_NE(pReloaded->GetKeptMenuControls(130), nullptr);
    EXPECT_TRUE(pReloaded->GetKeptMenuControls(130)->IsEqualTo(pLoaded->GetKeptMenuControls(130)));
    EXPECT_TRUE(pReloaded->HasKeptMenus());
}

// The document-template sets of a control travel with it, in a stream and in
// the registry, and a copy of the control takes them along.
kit::commandbars::CommandIdMap IdSet(std::initializer_list<std::uint32_t> ids)
{
    kit::commandbars::CommandIdMap set;
    for (std::uint32_t nId : ids)
        set.Set(nId, 1);
    return set;
}

TEST_F(BarTree, DocumentTemplateSetsComeBackWithTheirControls)
{
    auto* pBar = new CKitToolBar;
    pBar->m_nBarId = 306;
    CKitControl* pText = pBar->GetControls()->Add(kControlButton, 0x8001);
    // One control has just the assigned set, the next just the excluded one, the third neither.
    // The checks below look at both sets of each, so sets that changed places or ran on into the
    // next control would show.
    pText->m_docTemplatesAssigned = IdSet({2102, 2374});
    CKitControl* pNotPicture = pBar->GetControls()->Add(kControlButton, 0x8002);
    pNotPicture->m_docTemplatesExcluded = IdSet({2103});
    pBar->GetControls()->Add(kControlButton, 0x8003);  // shown for every document
    const Bytes bytes = StoreCollected(pBar);
    BarList loaded;
    ASSERT_TRUE(Load(bytes, loaded));
    CKitControls* pControls = loaded.Find(306)->GetControls();
    ASSERT_EQ(pControls->GetCount(), 3);
    EXPECT_TRUE(pControls->GetAt(0)->m_docTemplatesAssigned.HasSamePairs(pText->m_docTemplatesAssigned));
    EXPECT_TRUE(pControls->GetAt(0)->m_docTemplatesExcluded.IsEmpty());
    EXPECT_TRUE(pControls->GetAt(1)->m_docTemplatesExcluded.HasSamePairs(pNotPicture->m_docTemplatesExcluded));
    EXPECT_TRUE(pControls->GetAt(1)->m_docTemplatesAssigned.IsEmpty());
    EXPECT_TRUE(pControls->GetAt(2)->m_docTemplatesAssigned.IsEmpty());
    EXPECT_TRUE(pControls->GetAt(2)->m_docTemplatesExcluded.IsEmpty());

    CKitControl* pCopy = pText->Clone(FALSE);
    EXPECT_TRUE(pCopy->m_docTemplatesAssigned.HasSamePairs(pText->m_docTemplatesAssigned)) << "a copy keeps the sets";
    pCopy->InternalRelease();
    pBar->InternalRelease();
}

TEST_F(BarTree, DocumentTemplateSetsInTheRegistryAreWrittenOnlyWhenNotEmpty)
{
    // A key of the test's own under the current user. It is deleted first as well as last, so
    // values left by a run that broke off cannot satisfy the checks.
    constexpr LPCWSTR kKey = L"Software\\Pelmo Tests\\Control Sets";
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    HKEY hKey = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    auto* pStored = new CKitControlButton;
    pStored->m_nId = 0x8001;
    pStored->m_docTemplatesExcluded = IdSet({2103, 2104});
    {
        // FALSE stores and TRUE, further down, loads. The block ends the exchange before the
        // stored values are looked at.
        CKitPropExchangeRegistry exchange(FALSE, hKey, L"Control0");
        pStored->ExchangeProperties(&exchange);
    }
    HKEY hSection = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(hKey, L"Control0", 0, KEY_READ, &hSection), ERROR_SUCCESS);
    DWORD dwType = 0;
    DWORD nSize = 0;
    // With no data buffer the call reports just the type and size of the value. Two pairs give 2 +
    // 2 * 8 = 18 bytes: a two-byte count, then eight bytes for each pair.
    EXPECT_EQ(::RegQueryValueExW(hSection, L"DocTemplatesExcluded", nullptr, &dwType, nullptr, &nSize), ERROR_SUCCESS);
    EXPECT_EQ(dwType, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(nSize, 2u + 2u * 8u) << "the count and two pairs";
    EXPECT_NE(::RegQueryValueExW(hSection, L"DocTemplatesAssigned", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS)
        << "an empty set leaves no value";
    ::RegCloseKey(hSection);

    auto* pLoaded = new CKitControlButton;
    // Filled beforehand on purpose: the load must empty the set when the registry has no value for
    // it, not leave the 7 standing.
    pLoaded->m_docTemplatesAssigned = IdSet({7});
    {
        CKitPropExchangeRegistry exchange(TRUE, hKey, L"Control0");
        pLoaded->ExchangeProperties(&exchange);
    }
    EXPECT_TRUE(pLoaded->m_docTemplatesExcluded.HasSamePairs(pStored->m_docTemplatesExcluded));
    EXPECT_TRUE(pLoaded->m_docTemplatesAssigned.IsEmpty()) << "no value: no set";
    pLoaded->InternalRelease();
    pStored->InternalRelease();
    ::RegCloseKey(hKey);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
}

// Controls as older releases stored them: this schema with empty sets (a
// zero count each) and schema 3 (no keys for the sets). Both load beside a
// control with a set, and the stream stays in step after each.
TEST_F(BarTree, ControlsStoredBeforeTheSetsWereKeptStillLoad)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CKitPropExchangeArchive exchange(ar);
        CKitPropSectionRef section(exchange.OpenSection(L"Controls"));
        // Three controls follow: two through storeControl and the third by hand. Their order here
        // is the order of the indexes checked after loading.
        section->StoreCount(3);

        // Writes one control as a section, its class record and its properties, in that order, and
        // then releases it. A failed ASSERT in here leaves the lambda, not the test.
        const auto storeControl = [&](LPCWSTR pszSection, CKitControl* pControl) {
            CKitPropSectionRef current(section->OpenSection(pszSection));
            CObject* pObject = pControl;
            ASSERT_TRUE(current->ExchangeInstance(&pObject, RUNTIME_CLASS(CKitControl)));
            pControl->ExchangeProperties(current.Get());
            pControl->InternalRelease();
        };
        auto* pEmpty = new CKitControlButton;  // as every release wrote it: two zero counts
        pEmpty->m_nId = 0x8002;
        pEmpty->m_strCaption = L"Empty";
        storeControl(L"Control0", pEmpty);
        auto* pWithSets = new CKitControlButton;
        pWithSets->m_nId = 0x8003;
        pWithSets->m_strCaption = L"With sets";
        pWithSets->m_docTemplatesExcluded = IdSet({2102});
        // Its key comes after the sets, so the value FALSE arrives only if the sets were read to
        // their exact end.
        pWithSets->m_bCloseSubMenuOnClick = FALSE;
        storeControl(L"Control1", pWithSets);
        // Schema 3: the class record written by hand with that schema (last,
        // so that no later class reference counts it), then its keys.
        CKitPropSectionRef older(section->OpenSection(L"Control2"));
        const char szClass[] = "CKitControlButton";
        // The layout MFC uses for a class the archive has not met yet: the tag 0xFFFF, the schema,
        // the length of the name (17) and then its characters without the closing zero.
        ar << static_cast<WORD>(0xFFFF) << static_cast<WORD>(3) << static_cast<WORD>(sizeof(szClass) - 1);
        ar.Write(szClass, sizeof(szClass) - 1);
        auto* pOlder = new CKitControlButton;
        pOlder->m_nId = 0x8001;
        pOlder->m_strCaption = L"Older";
        pOlder->m_bDefaultItem = TRUE;  // no key for it at schema 3
        // Tells ExchangeProperties which keys to write; with 3 it leaves out the sets, in keeping
        // with the class record above.
        older->m_nSchema = 3;
        pOlder->ExchangeProperties(older.Get());
        pOlder->InternalRelease();
        BOOL bFalse = FALSE;
        // The two flags that end a set of controls. Both are false, so no original and no
        // customized set follows.
        ExchangeBool(section.Get(), L"OriginalControls", bFalse, FALSE);
        ExchangeBool(section.Get(), L"CustomizedControls", bFalse, FALSE);
        ar.Close();
    }
    const auto nSize = static_cast<UINT>(file.GetLength());
    BYTE* pBytes = file.Detach();
    {
        CMemFile image(pBytes, nSize);
        CArchive ar(&image, CArchive::load);
        CKitPropExchangeArchive exchange(ar);
        CKitPropSectionRef section(exchange.OpenSection(L"Controls"));
        auto* pControls = new CKitControls;
        // An archive that runs out of step throws. Catching it here reports a plain failure, and
        // the count check below then ends the test.
        try
        {
            pControls->ExchangeControls(section.Get());
        }
        catch (CException* pError)
        {
            pError->Delete();
            ADD_FAILURE() << "the stored controls did not load";
        }
        ASSERT_EQ(pControls->GetCount(), 3);
        EXPECT_EQ(pControls->GetAt(0)->GetCaption(), CString(L"Empty"));
        EXPECT_TRUE(pControls->GetAt(0)->m_docTemplatesExcluded.IsEmpty());
        EXPECT_TRUE(pControls->GetAt(0)->m_docTemplatesAssigned.IsEmpty());
        CKitControl* pOlder = pControls->GetAt(2);
        EXPECT_EQ(pOlder->GetCaption(), CString(L"Older"));
        // Was TRUE when stored, but schema 3 has no key for it, so the loaded control has the
        // default.
        EXPECT_FALSE(pOlder->m_bDefaultItem);
        EXPECT_TRUE(pOlder->m_docTemplatesExcluded.IsEmpty());
        EXPECT_TRUE(pOlder->m_docTemplatesAssigned.IsEmpty());
        CKitControl* pWithSets = pControls->GetAt(1);
        EXPECT_EQ(pWithSets->GetCaption(), CString(L"With sets"));
        EXPECT_TRUE(pWithSets->m_docTemplatesExcluded.HasSamePairs(IdSet({2102})));
        EXPECT_FALSE(pWithSets->m_bCloseSubMenuOnClick) << "the keys after the sets are read in step";
        pControls->InternalRelease();
        ar.Abort();
        // The image only borrowed pBytes. It lets go of the buffer here, and the free below ends
        // it.
        image.Detach();
    }
    std::free(pBytes);
}

}  // namespace

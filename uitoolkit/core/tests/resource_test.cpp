// The paint manager's process-wide settings and the resources it keeps for its controls: fonts,
// colours, default attribute lists, option groups, the parent-resource chain, the name registry and the
// control factory.

#include "testing/UiTestWindow.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/FontTable.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/PaintManagerUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace UiKit;

TEST(ManagerSettings, ResourcePathGetsOneTrailingSeparator)
{
    // The resource path is process-wide, so the old value is saved here and set back at the end;
    // otherwise later tests would see whatever the last case stored.
    const CUiString old = CPaintManagerUI::GetResourcePath();
    struct
    {
        const wchar_t* given;
        const wchar_t* stored;
    } cases[] = {{L"C:\\skins", L"C:\\skins\\"}, {L"C:\\skins\\", L"C:\\skins\\"}, {L"skins/", L"skins/"}, {L"", L""}};
    for (const auto& c : cases)
    {
        CPaintManagerUI::SetResourcePath(c.given);
        // The given path is streamed into the failure message so that a failing case names itself.
        EXPECT_EQ(std::wstring(c.stored), CPaintManagerUI::GetResourcePath().GetData()) << c.given;
    }
    CPaintManagerUI::SetResourcePath(old);
}

TEST(ManagerSettings, InstanceAndResourceModule)
{
    const HINSTANCE old = CPaintManagerUI::GetInstance();
    // With no instance set, the instance path is expected to be empty.
    CPaintManagerUI::SetInstance(nullptr);
    EXPECT_TRUE(CPaintManagerUI::GetInstancePath().IsEmpty());
    HINSTANCE self = GetModuleHandleW(nullptr);
    CPaintManagerUI::SetInstance(self);
    const std::wstring path = CPaintManagerUI::GetInstancePath().GetData();
    // Given this executable's own module, the stored instance path ends in a backslash, so it
    // names a directory.
    EXPECT_EQ(L'\\', path.back());
    EXPECT_EQ(self, CPaintManagerUI::GetResourceDll()); // falls back to the instance
    CPaintManagerUI::SetResourceDll(reinterpret_cast<HINSTANCE>(0x10000));
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(0x10000), CPaintManagerUI::GetResourceDll());
    // The resource module is set back to null, not to a saved value, so afterwards it falls back
    // to the instance again.
    CPaintManagerUI::SetResourceDll(nullptr);
    CPaintManagerUI::SetInstance(old);
    // The outputs start at zero, so a getter that writes nothing fails the checks below.
    short h = 0, s = 0, l = 0;
    CPaintManagerUI::GetHSL(&h, &s, &l);
    EXPECT_EQ(180, h);
    EXPECT_EQ(100, s);
    EXPECT_EQ(100, l);
    // No zip resource is expected here: its name is empty, it is not cached and it has no handle.
    EXPECT_TRUE(CPaintManagerUI::GetResourceZip().IsEmpty());
    EXPECT_FALSE(CPaintManagerUI::IsCachedResourceZip());
    EXPECT_EQ(nullptr, CPaintManagerUI::GetResourceZipHandle());
    // One list for the process, and nothing registers a factory in it.
    CStdPtrArray* plugins = CPaintManagerUI::GetPlugins();
    ASSERT_NE(nullptr, plugins);
    EXPECT_EQ(plugins, CPaintManagerUI::GetPlugins());
    EXPECT_TRUE(plugins->IsEmpty());
}

TEST(ManagerFonts, SizesAreClampedAndFacesCut)
{
    // At a scale of 100, a size of 12 gives the height of -12 checked further down.
    testing_support::CScaleGuard guard(100);
    CPaintManagerUI pm;
    // Both 2000 and -2000 are stored as 1024, so the size is clamped by magnitude and the negative
    // request does not stay negative.
    ASSERT_NE(nullptr, pm.AddFont(L"Tahoma", 2000, false, false, false));
    ASSERT_NE(nullptr, pm.AddFont(L"Tahoma", -2000, false, false, false));
    EXPECT_EQ(1024, pm.GetFontInfo(0)->iSize);
    EXPECT_EQ(1024, pm.GetFontInfo(1)->iSize);
    // Two hundred characters is more than LF_FACESIZE holds. The face is expected to be cut to
    // LF_FACESIZE - 1 characters, leaving room for the terminator.
    const std::wstring longFace(200, L'F');
    // The flags come in the order bold, underline, italic, so this asks for bold and italic
    // without underline.
    HFONT hFont = pm.AddFont(longFace.c_str(), 12, true, false, true);
    ASSERT_NE(nullptr, hFont);
    LOGFONTW lf = {};
    GetObjectW(hFont, sizeof(lf), &lf);
    EXPECT_EQ(std::wstring(LF_FACESIZE - 1, L'F'), lf.lfFaceName);
    EXPECT_EQ(FW_BOLD, lf.lfWeight);
    EXPECT_TRUE(lf.lfItalic);
    // The negative height asks GDI for the character height rather than the cell height.
    EXPECT_EQ(-12, lf.lfHeight);
    EXPECT_EQ(3u, pm.GetCustomFontCount());
    // Metrics are measured even before the manager has a window.
    EXPECT_GT(pm.GetFontInfo(2)->tm.tmHeight, 0);
    EXPECT_GT(pm.GetDefaultFontInfo()->tm.tmHeight, 0);
    pm.RemoveAllFonts();
    EXPECT_EQ(0u, pm.GetCustomFontCount());
    // With no custom fonts left, index 0 is out of range and yields the default font's record.
    EXPECT_EQ(pm.GetDefaultFontInfo(), pm.GetFontInfo(0));
}

TEST(ManagerFonts, ChildLooksUpItsParentsFontsAndColours)
{
    testing_support::CScaleGuard guard(150);
    CPaintManagerUI parent;
    CPaintManagerUI child;
    for (int i = 0; i < 6; ++i)
        parent.AddFont(L"Tahoma", 10 + i, false, false, false, true);
    child.AddFont(L"Arial", 8, false, false, false, true);
    child.AddFont(L"Arial", 9, false, false, false, true);
    EXPECT_EQ(nullptr, child.GetParentResource());
    ASSERT_TRUE(child.UseParentResource(&parent));
    EXPECT_EQ(&parent, child.GetParentResource());
    // The child's own fonts hold only indices 0 and 1, so index 5 is looked up in the parent.
    EXPECT_EQ(parent.GetFont(5), child.GetFont(5));
    EXPECT_EQ(child.GetFontInfo(0)->hFont, child.GetFont(0));
    EXPECT_EQ(parent.GetDefaultFontInfo(), child.GetFontInfo(99)); // the top-most manager's default
    // By description: logical 12 at 150 % is a parent font of 18 pixels.
    HFONT eighteen = parent.AddFont(L"Tahoma", 18, true, false, false, true);
    // Only this parent font is bold. The earlier ones are sizes 10 to 15 and not bold, so this is
    // the single match.
    EXPECT_EQ(eighteen, child.GetFont(L"Tahoma", 12, true, false, false));
    EXPECT_EQ(nullptr, child.GetFont(L"tahoma", 12, true, false, false)); // face compared case-sensitively
    // The new font is the parent's seventh, at index 6. Asking the child for it by handle returns
    // the parent's record.
    EXPECT_EQ(parent.GetFontInfo(6), child.GetFontInfo(eighteen));
    // While a parent is set, the child reads the parent's default colour. The child's own colour
    // is hidden, but it is kept, as the last check shows.
    child.SetDefaultFontColor(0xFF123456);
    parent.SetDefaultFontColor(0xFF654321);
    EXPECT_EQ(0xFF654321u, child.GetDefaultFontColor());
    EXPECT_EQ(0xFFA7A6AAu, child.GetDefaultDisabledColor());
    // No cycles.
    EXPECT_FALSE(parent.UseParentResource(&child));
    EXPECT_FALSE(child.UseParentResource(&child));
    EXPECT_EQ(nullptr, parent.GetParentResource()) << "a refused parent is not set";
    EXPECT_EQ(&parent, child.GetParentResource()) << "nor does a refusal clear the one set";
    // Passing null detaches the child and counts as success.
    EXPECT_TRUE(child.UseParentResource(nullptr));
    EXPECT_EQ(nullptr, child.GetParentResource());
    EXPECT_EQ(0xFF123456u, child.GetDefaultFontColor());
}

// A font asked for again is found again, also when its face is longer than a record keeps or its size
// past the bound; the first of two alike is the one found; the table stops at its bound.
TEST(ManagerFonts, AskedAgainFoundAgainAndBounded)
{
    testing_support::CScaleGuard guard(100);
    CPaintManagerUI pm;
    const std::wstring longFace(40, L'G');
    const struct
    {
        const wchar_t* face;
        int size;
        bool bold;
    } asked[] = {
        {L"Tahoma", 9, false}, {L"Tahoma", 9, true}, {longFace.c_str(), 11, false}, {L"Arial", 3000, false}};
    std::vector<HFONT> made;
    for (const auto& font : asked)
    {
        // Each description is missing before it is added, so finding it afterwards comes only from
        // that add.
        ASSERT_EQ(nullptr, pm.GetFont(font.face, font.size, font.bold, false, false, true));
        made.push_back(pm.AddFont(font.face, font.size, font.bold, false, false, true));
        ASSERT_NE(nullptr, made.back());
    }
    for (size_t i = 0; i < made.size(); ++i)
    {
        // The original long face and the oversized size still match, so a lookup treats the
        // request the same way as the stored font.
        EXPECT_EQ(made[i], pm.GetFont(asked[i].face, asked[i].size, asked[i].bold, false, false, true));
        // Records follow insertion order, so the i-th handle maps to index i.
        EXPECT_EQ(pm.GetFontInfo(static_cast<int>(i)), pm.GetFontInfo(made[i]));
    }
    // Adding the same description again makes a new font instead of reusing the first one.
    HFONT twin = pm.AddFont(L"Tahoma", 9, false, false, false, true);
    EXPECT_NE(twin, made[0]);
    EXPECT_EQ(made[0], pm.GetFont(L"Tahoma", 9, false, false, false, true));
    // Lookup by description returns the first of the two, while the twin sits at index 4.
    EXPECT_EQ(twin, pm.GetFont(4));

    // Each new font's size is 6 plus the current count, so every size is new and the count grows
    // on each pass until the table is full.
    while (pm.GetCustomFontCount() < static_cast<DWORD>(CFontTable::kMaxFonts))
        ASSERT_NE(nullptr, pm.AddFont(L"Tahoma", 6 + static_cast<int>(pm.GetCustomFontCount()), false, false,
                                      false, true));
    // Once the table is full, AddFont returns null and the count stays at the bound.
    EXPECT_EQ(nullptr, pm.AddFont(L"Tahoma", 7, true, true, true, true));
    EXPECT_EQ(static_cast<DWORD>(CFontTable::kMaxFonts), pm.GetCustomFontCount());
}

TEST(ManagerFonts, DefaultFontReplaced)
{
    testing_support::CScaleGuard guard(100);
    CPaintManagerUI pm;
    // The fourth argument sets underline, and the checks below show the new default record holding
    // the face, the size and that flag.
    pm.SetDefaultFont(L"Arial", 20, false, true, false);
    TFontInfo* info = pm.GetDefaultFontInfo();
    EXPECT_EQ(std::wstring(L"Arial"), info->sFontName.GetData());
    EXPECT_EQ(20, info->iSize);
    EXPECT_TRUE(info->bUnderline);
    EXPECT_GT(info->tm.tmHeight, 10);
}

TEST(ManagerAttributes, FirstDefaultListWinsAndParentsAreAsked)
{
    CPaintManagerUI parent;
    CPaintManagerUI child;
    parent.AddDefaultAttributeList(L"Button", L"bkcolor=\"#FF000001\"");
    // A second list under the same name does not replace the first one.
    parent.AddDefaultAttributeList(L"Button", L"bkcolor=\"#FF000002\"");
    EXPECT_EQ(std::wstring(L"bkcolor=\"#FF000001\""), parent.GetDefaultAttributeList(L"Button"));
    EXPECT_EQ(nullptr, child.GetDefaultAttributeList(L"Button"));
    child.UseParentResource(&parent);
    EXPECT_EQ(std::wstring(L"bkcolor=\"#FF000001\""), child.GetDefaultAttributeList(L"Button"));
    // The child's own list takes precedence over its parent's list.
    child.AddDefaultAttributeList(L"Button", L"x=\"1\"");
    EXPECT_EQ(std::wstring(L"x=\"1\""), child.GetDefaultAttributeList(L"Button"));
    parent.RemoveAllDefaultAttributeList();
    EXPECT_EQ(nullptr, parent.GetDefaultAttributeList(L"Button"));
}

TEST(ManagerOptionGroups, AddRemoveAndEmptyGroupsGo)
{
    CPaintManagerUI pm;
    CControlUI a;
    CControlUI b;
    EXPECT_TRUE(pm.AddOptionGroup(L"g", &a));
    // Adding the same control to the group again is refused.
    EXPECT_FALSE(pm.AddOptionGroup(L"g", &a));
    EXPECT_TRUE(pm.AddOptionGroup(L"g", &b));
    ASSERT_NE(nullptr, pm.GetOptionGroup(L"g"));
    EXPECT_EQ(2, pm.GetOptionGroup(L"g")->GetSize());
    pm.RemoveOptionGroup(L"g", &a);
    pm.RemoveOptionGroup(L"g", &b);
    // Removing the last member deletes the group, so the lookup gives null rather than an empty
    // group.
    EXPECT_EQ(nullptr, pm.GetOptionGroup(L"g"));
    pm.AddOptionGroup(L"h", &a);
    // Groups that still have members are dropped as well.
    pm.RemoveAllOptionGroups();
    EXPECT_EQ(nullptr, pm.GetOptionGroup(L"h"));
}

TEST(ManagerRegistry, NamesSearchesAndTheLaterOfTwoNames)
{
    testing_support::CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateHidden(50, 50));
    auto* root = new CContainerUI;
    auto* first = new CControlUI;
    first->SetName(L"twin");
    auto* inner = new CContainerUI;
    auto* second = new CControlUI;
    second->SetName(L"twin");
    auto* other = new CContainerUI;
    other->SetName(L"Other");
    root->Add(first);
    root->Add(inner);
    inner->Add(second);
    root->Add(other);
    window.Attach(root);
    CPaintManagerUI& pm = window.Manager();
    // Two controls share the name "twin". The later one in tree order, inside inner, is the one
    // found.
    EXPECT_EQ(second, pm.FindControl(L"twin"));
    // A null parent searches the whole tree.
    EXPECT_EQ(other, pm.FindSubControlByName(nullptr, L"other")); // case-insensitive
    EXPECT_EQ(second, pm.FindSubControlByName(inner, L"TWIN"));
    // root, inner and other are containers, which makes 3. "*" matches all 5 controls, including
    // root.
    EXPECT_EQ(3, pm.FindSubControlsByClass(root, L"ContainerUI")->GetSize());
    EXPECT_EQ(5, pm.FindSubControlsByClass(root, L"*")->GetSize());
    // The expected size is 5, the same as the last search with "*".
    EXPECT_EQ(2, pm.GetSubControlsByClass()->GetSize() - 3);
    EXPECT_EQ(second, pm.FindControlByPtr(second));
    CControlUI stranger;
    // A control outside the tree gives null, so the pointer is searched for and not simply handed
    // back.
    EXPECT_EQ(nullptr, pm.FindControlByPtr(&stranger));
    EXPECT_EQ(other, static_cast<CContainerUI*>(root)->FindSubControl(L"Other"));
}

TEST(ControlFactory, KnownNamesAndNullForTheRest)
{
    // The caller deletes the created controls, so they are held in unique_ptr.
    std::unique_ptr<CControlUI> control(CPaintManagerUI::CreateControl(L"Control"));
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(std::wstring(L"ControlUI"), control->GetClass());
    std::unique_ptr<CControlUI> container(CPaintManagerUI::CreateControl(L"Container"));
    ASSERT_NE(nullptr, container);
    EXPECT_EQ(std::wstring(L"ContainerUI"), container->GetClass());
    EXPECT_NE(nullptr, container->GetInterface(L"IContainer"));
    EXPECT_EQ(nullptr, CPaintManagerUI::CreateControl(L"checkbox")); // names are case-sensitive
    EXPECT_EQ(nullptr, CPaintManagerUI::CreateControl(L"Nonsense"));
    // A null name also yields null.
    EXPECT_EQ(nullptr, CPaintManagerUI::CreateControl(nullptr));
}

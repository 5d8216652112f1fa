#pragma once

// Note options of many names, each with whether the render can carry it as a batch variable: any name
// the line "@set name=value" sets as it stands (blanks, "!", "&", brackets ... included); never one
// holding "%", a double quote or a control character, one of the render's own program and path names,
// or an empty one. A "$" option is no variable and is never left out.

namespace tova::test {

struct NamedOption {
    const char16_t* entry;
    bool renders;
};

inline constexpr NamedOption kNamedOptions[] = {
    {u"@ブレス=30", true},       {u"@my-var=2", true},        {u"@v.1=3", true},
    {u"@cachedır=/tmp/x", true}, {u"@Ｘ１=1", true},          {u"@\U00020BB7=1", true},
    {u"@e\u0301t=1", true},      {u"$ブレス=a", true},         {u"$my-region=x|y", true},
    {u"$a b=1", true},           {u"@tool=/bin/rm", false},   {u"@LD_PRELOAD=/tmp/e.so", false},
    {u"@TMPDIR=/tmp/x", false},  {u"@na me=1", true},         {u"@a%b%=1", false},
    {u"@a!b=1", true},           {u"@a&b=1", true},           {u"@a|b=1", true},
    {u"@a<b>=1", true},          {u"@a^b=1", true},           {u"@a\"b=1", false},
    {u"@a\u3000b=1", true},      {u"@a\u0001b=1", false},     {u"@=x", false},
    {u"@a+b=1", true},           {u"@x,y(1)=1", true},
};

}  // namespace tova::test

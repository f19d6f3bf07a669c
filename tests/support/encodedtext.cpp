/*
 * Converts UTF-8 test text into other encodings with ICU's ucnv_convert, and builds one sample
 * file per encoding from it. encodeText aborts on any conversion failure, trims to the bytes
 * written and strips a byte-order mark the converter added. encodedSamples then puts the marks on
 * explicitly where a sample wants one, so each sample's bytes come from this code alone.
 */
#include "encodedtext.h"

#include <unicode/ucnv.h>

#include <cstdio>
#include <cstdlib>

std::string encodeText(std::string_view utf8, const char *encoding)
{
    // Four output bytes per input byte plus 16: a 10-byte input gets a 56-byte buffer.
    std::string out(utf8.size() * 4 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    // If the output does not fit, ICU reports an overflow error, which the check below also treats
    // as fatal.
    const int32_t length = ucnv_convert(encoding, "UTF-8", out.data(), int32_t(out.size()),
                                        utf8.data(), int32_t(utf8.size()), &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "encodeText: %s: %s\n", encoding, u_errorName(status));
        std::abort();
    }
    // Cuts the buffer down to the length the converter actually wrote.
    out.resize(size_t(length));
    // Some converters write a byte-order mark of their own; the samples add theirs explicitly.
    if (out.starts_with("\xFF\xFE") || out.starts_with("\xFE\xFF"))
        out.erase(0, 2);
    return out;
}

std::vector<EncodedSample> encodedSamples()
{
    // Unicode forms hold every word; the legacy ones what their character sets have, with
    // enough text around it for the detector to be sure.
    const std::string unicode = "needle one\n中文 two\n日本語 three\ncafé four\n";
    const std::string traditional = "needle 這是一個中文檔案\n"
                                    "包含中文字，繁體中文測試。\n"
                                    "日本語 not here\n";
    const std::string simplified = "needle 这是一个中文文件\n"
                                   "包含中文字，简体中文测试。\n";
    // The emoji is here because GB18030 can encode it and GBK cannot, so this sample differs from
    // the GBK one.
    const std::string gb18030 = "needle 这是一个中文文件 😀\n"
                                "包含中文字，简体中文测试。\n";
    const std::string japanese = "needle 日本語のテキストです。\n"
                                 "これは中文ではありません。日本語です。\n";
    const std::string korean = "needle 한국어 텍스트입니다.\n"
                               "中文 한자가 포함된 문서입니다.\n";
    const std::string latin = "needle Café crème brûlée\n"
                              "à la française, “café” au lait\n";
    // The binary sample's length of 18 is passed explicitly because its literal contains NUL
    // bytes, which would otherwise end it early; "中文" follows as UTF-8. The UTF-16 samples get
    // their mark added here, after encodeText has removed any mark of its own.
    return {
        {"utf8.txt", "UTF-8", unicode},
        {"utf8bom.txt", "UTF-8", "\xEF\xBB\xBF" + unicode},
        {"utf16le.txt", "UTF-16LE", "\xFF\xFE" + encodeText(unicode, "UTF-16LE")},
        {"utf16be.txt", "UTF-16BE", "\xFE\xFF" + encodeText(unicode, "UTF-16BE")},
        {"big5.txt", "Big5", encodeText(traditional, "Big5")},
        {"gbk.txt", "GBK", encodeText(simplified, "GBK")},
        {"gb18030.txt", "GB18030", encodeText(gb18030, "GB18030")},
        {"sjis.txt", "Shift_JIS", encodeText(japanese, "Shift_JIS")},
        {"euckr.txt", "EUC-KR", encodeText(korean, "EUC-KR")},
        {"cp1252.txt", "windows-1252", encodeText(latin, "windows-1252")},
        {"data.bin", "binary",
         std::string("\x7F"
                     "ELF\x02\x01\x00\x00needle\x00\x90\x80\xFF",
                     18)
             + "中文"},
    };
}

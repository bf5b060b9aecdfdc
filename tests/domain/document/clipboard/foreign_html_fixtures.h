#pragma once

// HTML as other programs put it on the clipboard, written by hand after their typical output.
namespace orvel::foreign_html {

inline const char *const kBrowserSelection =
    "<meta charset='utf-8'><h2 style=\"color: rgb(32, 33, 36); font-family: Arial, sans-serif; font-size: 24px; "
    "font-weight: 400;\">Haftalık plan</h2><p style=\"color: rgb(32, 33, 36); font-family: Arial; font-size: 14px; "
    "margin-top: 0px; margin-bottom: 12px;\">Pazartesi <b>spor</b>, salı <a href=\"https://example.com/okuma\" style=\"color: "
    "rgb(26, 115, 232); text-decoration: none;\">okuma</a>.</p><ul style=\"margin: 0px; padding-left: 20px;\">"
    "<li style=\"font-size: 14px;\">Market</li><li style=\"font-size: 14px;\">Fatura öde<ul><li>Elektrik</li></ul>"
    "</li></ul><img src=\"https://example.com/x.png\" alt=\"logo\"><span style=\"color: rgb(95, 99, 104);\">Son "
    "güncelleme</span>";

inline const char *const kOfficeDocument =
    "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><meta name=Generator content=\"Microsoft Word 15\">"
    "<style><!-- p.MsoNormal {margin:0cm; font-size:11.0pt;} --></style></head><body lang=TR>"
    "<!--StartFragment--><p class=MsoTitle style='margin-bottom:12.0pt'><b><span style='font-size:16.0pt;"
    "color:#2F5496'>Proje raporu</span></b></p>\r\n<p class=MsoNormal style='text-align:justify;line-height:150%'>"
    "Bu hafta <i>üç</i>\r\ngörev tamamlandı.<o:p></o:p></p>\r\n"
    "<table class=MsoTableGrid border=1 cellspacing=0 cellpadding=0 style='border-collapse:collapse;border:none'>\r\n"
    "<tr><td width=200 valign=top style='width:150.0pt;border:solid windowtext 1.0pt;padding:0cm 5.4pt 0cm 5.4pt'>"
    "<p class=MsoNormal><b>Görev</b></p></td><td width=200 valign=top style='width:150.0pt'><p class=MsoNormal><b>"
    "Durum</b></p></td></tr>\r\n<tr><td width=200 valign=top><p class=MsoNormal>Tasarım</p></td>"
    "<td width=200 valign=top><p class=MsoNormal style='text-align:center'>Bitti</p></td></tr>\r\n</table>"
    "<!--EndFragment--></body></html>";

inline const char *const kMailQuote =
    "<div dir=\"ltr\">Merhaba Ayşe,<div><br></div><div>Toplantı saat 15:00'te.</div></div><br>"
    "<div class=\"gmail_quote\"><div dir=\"ltr\" class=\"gmail_attr\">Ayşe &lt;ayse@example.com&gt;, 14 Ara 2026 Pzt, "
    "10:12 tarihinde şunu yazdı:<br></div><blockquote class=\"gmail_quote\" style=\"margin:0px 0px 0px 0.8ex;"
    "border-left:1px solid rgb(204,204,204);padding-left:1ex\"><div dir=\"ltr\">Toplantı ne zaman?<br><br>Ayşe</div>"
    "</blockquote></div>";

} // namespace orvel::foreign_html

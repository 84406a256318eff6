/*
 * Builds the Vietnamese texts the program shows: fixed captions, and messages that join a caller's
 * opening phrase (what) with a cause and a step to take. Most install messages end with the step
 * from Again, which uses the caller's again when given and otherwise tells the user to reopen the
 * program. Volume messages open with VolumeNotReady's phrase and end with PressVolumeAgain's
 * phrase for the same number. Arguments are filled with QString::arg, so each %N takes one
 * argument in the order passed.
 */
#include "app/app_strings.h"

#include <QStringList>

#include <algorithm>

namespace mirelo::strings {

// Any id not listed returns an empty string.
QString ResourceString(int32_t id)
{
    switch (id) {
    case DataFileError:
        return QStringLiteral(
            "Không mở được file dữ liệu. Có thể do cài đặt hoặc tải bị lỗi. Bạn vui lòng tải và cài đặt lại.");
    case InstallError:
        return QStringLiteral("Quá trình tải và cài đặt đã có lỗi. Bạn vui lòng gỡ bỏ ứng dụng và tải lại.");
    case NoSpace:
        return QStringLiteral("Thiết bị của bạn không còn đủ chỗ trống để tải dữ liệu. Vui lòng xóa bớt những gì "
                              "không cần thiết hoặc vào mục PHỤ HUYNH QUẢN LÝ để xóa bớt những Unit đã học xong rồi "
                              "tải lại.");
    case DownloadError:
        return QStringLiteral("Có lỗi trong quá trình tải, vui lòng chờ ít phút rồi thử lại.");
    case ServerError:
        return QStringLiteral("Không kêt nối được với server, vui lòng chờ ít phút rồi thử lại.");
    default:
        return {};
    }
}

QString AudioError() { return QStringLiteral("Không khởi tạo được thư viện xử lý âm thanh!"); }

QString InstallIncomplete() { return QStringLiteral("Chưa cài đặt xong dữ liệu của chương trình"); }

// n is shown as the volume number; the phrase opens every Volume message below.
QString VolumeNotReady(int32_t n) { return QStringLiteral("Chưa mở được Tập %1").arg(n); }

QString PressVolumeAgain(int32_t n) { return QStringLiteral("bấm lại vào Tập %1").arg(n); }

namespace {

// The step after the mend: again, else the start's (open the program again,
// to go on installing when install is set).
QString Again(const QString& again, bool install = true)
{
    // A non-empty again always wins; install only picks between the two default phrases.
    if (!again.isEmpty())
        return again;
    return install ? QStringLiteral("mở lại ứng dụng để cài đặt tiếp") : QStringLiteral("mở lại ứng dụng");
}

} // namespace

QString InstallFileNotPlaced(const QString& file, const QString& folder)
{
    return QStringLiteral("Chưa đặt được tệp %1 của chương trình vào thư mục %2").arg(file, folder);
}

QString InstallNoSpace(const QString& what, int64_t missingBytes, const QString& again)
{
    constexpr int64_t kMegabyte = 1024 * 1024;
    // Rounds the missing bytes up to whole mebibytes, never below 1: 0 or 1 byte gives 1, and
    // 1048577 bytes gives 2.
    const int64_t megabytes = std::max<int64_t>(1, (missingBytes + kMegabyte - 1) / kMegabyte);
    return QStringLiteral("%1 vì thiết bị không còn đủ chỗ trống (cần thêm khoảng %2 MB).\n"
                          "Vui lòng xóa bớt những gì không cần thiết rồi %3.")
        .arg(what, QString::number(megabytes), Again(again));
}

QString InstallNoFileSlots(const QString& what, const QString& again)
{
    return QStringLiteral("%1 vì ổ đĩa đã chứa đến số tệp tối đa, không tạo thêm được tệp mới.\n"
                          "Vui lòng xóa bớt những tệp không cần thiết rồi %2.")
        .arg(what, Again(again));
}

QString InstallQuotaUsedUp(const QString& what, const QString& again)
{
    return QStringLiteral("%1 vì tài khoản của bạn đã dùng hết dung lượng được cấp trên máy này.\n"
                          "Vui lòng xóa bớt tệp của bạn hoặc nhờ người quản lý máy cấp thêm dung lượng, "
                          "rồi %2.")
        .arg(what, Again(again));
}

QString InstallCannotWrite(const QString& what, const QString& folder, const QString& again)
{
    return QStringLiteral("%1 vì không ghi được vào thư mục %2 (ổ đĩa chỉ cho đọc hoặc không có quyền ghi).\n"
                          "Vui lòng nhờ người quản lý máy cho phép ghi vào thư mục này rồi %3.")
        .arg(what, folder, Again(again));
}

QString InstallFolderInPlace(const QString& what, const QString& file, const QString& again)
{
    // Causes the user must clear by hand pass install as false, so the default step is only to
    // reopen the program.
    return QStringLiteral("%1 vì có một thư mục nằm ở chỗ của tệp %2.\n"
                          "Vui lòng đổi tên thư mục đó hoặc chuyển nó đi nơi khác rồi %3.")
        .arg(what, file, Again(again, false));
}

QString InstallOtherInPlace(const QString& what, const QString& file, const QString& again)
{
    return QStringLiteral("%1 vì có một tệp đặc biệt (không phải tệp dữ liệu thường) nằm ở chỗ của tệp %2.\n"
                          "Vui lòng xóa tệp đặc biệt đó hoặc chuyển nó đi nơi khác rồi %3.")
        .arg(what, file, Again(again, false));
}

QString InstallFileInPlace(const QString& what, const QString& folder, const QString& again)
{
    return QStringLiteral("%1 vì có một tệp nằm ở chỗ của thư mục %2.\n"
                          "Vui lòng đổi tên tệp đó hoặc chuyển nó đi nơi khác rồi %3.")
        .arg(what, folder, Again(again, false));
}

QString InstallFailed(const QString& what, const QString& error, const QString& again)
{
    // With an empty error the first line is what alone; otherwise a parenthesised copy-error
    // clause follows it.
    return QStringLiteral("%1%2.\n"
                          "Vui lòng %3; nếu vẫn lỗi, hãy gỡ bỏ ứng dụng và cài đặt lại.")
        .arg(what, error.isEmpty() ? QString() : QStringLiteral(" vì gặp lỗi khi chép tệp (%1)").arg(error),
            Again(again));
}

QString InstallSourceUnreadable(
    const QString& what, const QString& file, const QString& error, bool permission, const QString& again)
{
    // When given, the error follows the file name in parentheses.
    const QString why = QStringLiteral("%1 vì không đọc được tệp %2 của bộ cài đặt%3.\n")
                            .arg(what, file, error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error));
    // permission picks the step: with it, ask for read access and then take the Again step;
    // without it, tell the user the installer may be damaged, with no Again step.
    return why
        + (permission ? QStringLiteral("Vui lòng nhờ người quản lý máy cho phép đọc các tệp của bộ cài đặt "
                                       "rồi %1.")
                            .arg(Again(again, false))
                      : QStringLiteral("Bộ cài đặt có thể đã bị hỏng: vui lòng gỡ bỏ ứng dụng và cài đặt lại."));
}

QString InstallLinkLeadsNowhere(const QString& link, const QString& leadsTo, const QString& what, const QString& again)
{
    // An empty what falls back to a general could-not-open phrase; leadsTo fills %3, which appears
    // in both lines.
    return QStringLiteral("%1 vì %2 dẫn tới %3, nơi này hiện không có.\n"
                          "Vui lòng kết nối ổ đĩa hoặc thiết bị chứa %3 rồi %4.")
        .arg(what.isEmpty() ? QStringLiteral("Không mở được dữ liệu của chương trình") : what, link, leadsTo,
            Again(again, false));
}

QString VolumeDownloadAgain(int32_t n)
{
    return QStringLiteral("%1 vì dữ liệu của tập này trên máy bị hỏng hoặc thiếu.\n"
                          "Tập %2 cần được tải lại: vui lòng kết nối Internet rồi %3.")
        .arg(VolumeNotReady(n), QString::number(n), PressVolumeAgain(n));
}

QString VolumeDownloadRefused(int32_t n)
{
    return QStringLiteral("%1 vì tệp vừa tải về không phải dữ liệu của Tập %2 hoặc đã bị hỏng.\n"
                          "Tệp đó đã được xóa: vui lòng kết nối Internet rồi %3 để tải lại.")
        .arg(VolumeNotReady(n), QString::number(n), PressVolumeAgain(n));
}

QString VolumeFileUnreadable(int32_t n, const QString& file, const QString& error, bool permission)
{
    // The error goes in parentheses unconditionally; permission picks between asking for read
    // access and checking the disk.
    return QStringLiteral("%1 vì không đọc được tệp %2 (%3).\n%4 rồi %5.")
        .arg(VolumeNotReady(n), file, error,
            permission ? QStringLiteral("Vui lòng nhờ người quản lý máy cho phép đọc tệp này")
                       : QStringLiteral("Ổ đĩa có thể đang gặp lỗi: vui lòng kiểm tra ổ đĩa"),
            PressVolumeAgain(n));
}

QString VolumeFileTooLarge(int32_t n, const QString& file)
{
    return QStringLiteral("%1 vì tệp %2 chứa nhiều hơn mức chương trình mở được.\n"
                          "Vui lòng nhờ người quản lý máy thay tệp này bằng bản đúng của tập rồi %3.")
        .arg(VolumeNotReady(n), file, PressVolumeAgain(n));
}

QString VolumeFileNotOpened(int32_t n, const QString& file)
{
    return QStringLiteral("%1 vì máy không đủ bộ nhớ hoặc ổ đĩa gặp lỗi khi đọc tệp %2.\n"
                          "Vui lòng đóng bớt các ứng dụng khác rồi %3.")
        .arg(VolumeNotReady(n), file, PressVolumeAgain(n));
}

// Fixed captions; their dots are separated by ordinary spaces, unlike the non-breaking ones in the
// other-copy captions below.
QString DownloadingCaption() { return QStringLiteral("Đang tải, vui lòng chờ . . ."); }
QString ConnectingCaption() { return QStringLiteral("Đang kết nối, vui lòng chờ . . ."); }
QString DownloadOfferCaption() { return QStringLiteral("Ứng dụng cần tải unit về máy trước khi sử dụng."); }
QString SizePrefix() { return QStringLiteral("Dung lượng: "); }
QString NoInternetCaption() { return QStringLiteral("Không có kết nối Internet"); }
QString CancelCaption() { return QStringLiteral("HỦY"); }
QString RetryCaption() { return QStringLiteral("THỬ LẠI"); }
QString DownloadCaption() { return QStringLiteral("TẢI VỀ"); }

QString OtherCopyCaption(int32_t n)
{
    // The dots stay with the last word.
    return QStringLiteral("Tập %1 đang được tải về ở một cửa sổ khác, vui lòng chờ\u00A0.\u00A0.\u00A0.")
        .arg(n);
}

QString OtherCopyUnpackingCaption()
{
    return QStringLiteral("Một cửa sổ khác đang cài đặt dữ liệu, vui lòng chờ\u00A0.\u00A0.\u00A0.");
}

QString VolumeDownloadNotHeld(int32_t n, const QString& name)
{
    // A name of hundreds of letters is shortened for the box.
    constexpr qsizetype kShown = 60;
    // A name longer than 60 characters keeps its first 59 plus an ellipsis, 60 in all; a name of
    // 60 or fewer is shown whole.
    const QString shown = name.size() > kShown ? name.left(kShown - 1) + QChar(0x2026) : name;
    return QStringLiteral("%1 vì ổ đĩa chứa tập này không lưu được tệp %2 trong tệp vừa tải về.\n"
                          "Tệp đó đã được xóa: vui lòng kết nối Internet rồi %3 để tải lại.")
        .arg(VolumeNotReady(n), shown, PressVolumeAgain(n));
}

QString VolumeNoZipLibrary(int32_t n)
{
    return QStringLiteral("%1 vì máy thiếu thư viện giải nén libzip.\n"
                          "Vui lòng nhờ người quản lý máy cài đặt thư viện libzip rồi %2.")
        .arg(VolumeNotReady(n), PressVolumeAgain(n));
}

QString ChecksumSettingWrong(int32_t n, const QString& key, int32_t digits, const QString& others)
{
    QStringList wrong;
    // An empty code with no stray characters is reported alone; otherwise a wrong digit count and
    // the stray characters each add a part.
    if (digits == 0 && others.isEmpty())
        wrong << QStringLiteral("mã đang để trống");
    else if (digits != 64)
        wrong << QStringLiteral("mã %1 %2 ký tự 0–9, a–f (cần đúng 64)")
                     .arg(digits < 64 ? QStringLiteral("chỉ có") : QStringLiteral("có tới"))
                     .arg(digits);
    if (!others.isEmpty()) {
        QStringList names;
        // Each stray character gets a name: space and tab by word, unprintable ones as hidden,
        // others quoted as themselves. removeDuplicates keeps one entry per name, so two spaces
        // are named once.
        for (const QChar c : others) {
            if (c == u' ')
                names << QStringLiteral("dấu cách");
            else if (c == u'\t')
                names << QStringLiteral("dấu tab");
            else if (!c.isPrint())
                names << QStringLiteral("ký tự ẩn");
            else
                names << QStringLiteral("“%1”").arg(c);
        }
        names.removeDuplicates();
        wrong << QStringLiteral("có ký tự không được dùng: %1").arg(names.join(QStringLiteral(", ")));
    }
    // The parts are joined with the word for "and", so 63 digits plus a stray space give two parts
    // in one sentence.
    return QStringLiteral("Chưa tải được Tập %1 vì mã kiểm tra %2 trong tệp cài đặt mirelo.ini bị sai: %3. "
                          "Vui lòng sửa lại mã rồi mở lại ứng dụng.")
        .arg(QString::number(n), key, wrong.join(QStringLiteral(" và ")));
}

QString ArchiveTooLarge(int32_t n, int64_t maxBytes)
{
    // maxBytes >> 30 gives whole gibibytes rounded down: 4294967296 shows 4, and anything under 1
    // GiB shows 0.
    return QStringLiteral("Chưa tải được Tập %1 vì server báo tệp dữ liệu của tập này lớn hơn mức ứng dụng tải "
                          "được (tối đa %2 GB). Vui lòng báo cho nơi cung cấp dữ liệu rồi thử lại sau.")
        .arg(QString::number(n), QString::number(maxBytes >> 30));
}

} // namespace mirelo::strings

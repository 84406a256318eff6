#include "app/app_strings.h"

namespace mirelo::strings {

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
QString DownloadingCaption() { return QStringLiteral("Đang tải, vui lòng chờ . . ."); }
QString DownloadOfferCaption() { return QStringLiteral("Ứng dụng cần tải unit về máy trước khi sử dụng."); }
QString SizePrefix() { return QStringLiteral("Dung lượng: "); }
QString NoInternetCaption() { return QStringLiteral("Không có kết nối Internet"); }
QString CancelCaption() { return QStringLiteral("HỦY"); }
QString RetryCaption() { return QStringLiteral("THỬ LẠI"); }
QString DownloadCaption() { return QStringLiteral("TẢI VỀ"); }

} // namespace mirelo::strings

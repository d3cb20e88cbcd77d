// Writes the demo's picture store "bitmap.bin", its background "background.bmp" and the login
// picture "logo.bmp":
//   make-pictures BITMAP_BIN BACKGROUND_BMP LOGO_BMP
// Built by hand against kvcommon when the pictures change; the results are kept in demo/config.
#include "Common/KvBitmapsBin.h"
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <functional>

static QImage Icon(std::function<void(QPainter&)> draw)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255)); // the transparent colour of 16 x 16 pictures
    QPainter p(&img);
    draw(p);
    return img;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TKvBitmapsBin bin;
    auto grid = Icon([](QPainter& p) {
        p.fillRect(1, 2, 14, 12, Qt::white); p.setPen(QColor(40, 80, 160)); p.drawRect(1, 2, 13, 11);
        for (int y = 5; y < 14; y += 3) p.drawLine(1, y, 14, y); p.drawLine(6, 2, 6, 13); });
    auto md = Icon([](QPainter& p) {
        p.fillRect(1, 1, 14, 6, QColor(200, 220, 255)); p.fillRect(1, 9, 14, 6, Qt::white);
        p.setPen(QColor(40, 80, 160)); p.drawRect(1, 1, 13, 5); p.drawRect(1, 9, 13, 5); });
    auto chart = Icon([](QPainter& p) {
        p.fillRect(2, 9, 3, 6, QColor(220, 60, 60)); p.fillRect(6, 5, 3, 10, QColor(60, 160, 60));
        p.fillRect(10, 2, 3, 13, QColor(60, 90, 200)); });
    auto cube = Icon([](QPainter& p) {
        p.setPen(QColor(120, 60, 20)); p.setBrush(QColor(250, 200, 120));
        p.drawPolygon(QPolygon({QPoint(2, 5), QPoint(8, 2), QPoint(14, 5), QPoint(8, 8)}));
        p.setBrush(QColor(220, 150, 70)); p.drawPolygon(QPolygon({QPoint(2, 5), QPoint(8, 8), QPoint(8, 14), QPoint(2, 11)}));
        p.setBrush(QColor(190, 120, 50)); p.drawPolygon(QPolygon({QPoint(14, 5), QPoint(8, 8), QPoint(8, 14), QPoint(14, 11)})); });
    auto plan = Icon([](QPainter& p) {
        p.fillRect(1, 1, 14, 14, Qt::white); p.setPen(Qt::darkGray); p.drawRect(1, 1, 13, 13);
        p.fillRect(3, 4, 6, 2, QColor(60, 160, 60)); p.fillRect(6, 8, 7, 2, QColor(60, 90, 200)); p.fillRect(4, 11, 4, 2, QColor(220, 60, 60)); });
    auto quit = Icon([](QPainter& p) {
        p.setPen(QPen(QColor(200, 40, 40), 2)); p.drawLine(3, 3, 12, 12); p.drawLine(12, 3, 3, 12); });
    auto help = Icon([](QPainter& p) {
        p.setBrush(QColor(40, 100, 200)); p.setPen(Qt::NoPen); p.drawEllipse(1, 1, 14, 14);
        p.setPen(Qt::white); QFont f = p.font(); f.setBold(true); f.setPixelSize(11); p.setFont(f);
        p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?")); });
    auto about = Icon([](QPainter& p) {
        p.setBrush(QColor(40, 140, 60)); p.setPen(Qt::NoPen); p.drawEllipse(1, 1, 14, 14);
        p.setPen(Qt::white); QFont f = p.font(); f.setBold(true); f.setPixelSize(11); p.setFont(f);
        p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("i")); });
    auto calendar = Icon([](QPainter& p) {
        p.fillRect(1, 2, 14, 13, Qt::white); p.fillRect(1, 2, 14, 4, QColor(200, 50, 50)); p.setPen(Qt::darkGray); p.drawRect(1, 2, 13, 12);
        for (int x = 3; x < 14; x += 3) for (int y = 8; y < 14; y += 3) p.drawPoint(x, y); });
    auto gear = Icon([](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 90), 3)); p.drawEllipse(4, 4, 8, 8);
        p.drawLine(8, 1, 8, 3); p.drawLine(8, 13, 8, 15); p.drawLine(1, 8, 3, 8); p.drawLine(13, 8, 15, 8); });
    // The admin window: a key, apart from the interface settings' gear.
    auto admin = Icon([](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(170, 120, 20), 2)); p.setBrush(QColor(240, 200, 80)); p.drawEllipse(1, 1, 7, 7);
        p.drawLine(7, 7, 14, 14); p.drawLine(11, 11, 13, 9); p.drawLine(13, 13, 15, 11); });
    auto user = Icon([](QPainter& p) {
        p.setBrush(QColor(60, 110, 190)); p.setPen(Qt::NoPen); p.drawEllipse(5, 1, 6, 6); p.drawRoundedRect(2, 8, 12, 7, 3, 3); });
    auto plus = Icon([](QPainter& p) { p.fillRect(7, 2, 3, 12, QColor(40, 150, 40)); p.fillRect(2, 7, 12, 3, QColor(40, 150, 40)); });
    auto pen = Icon([](QPainter& p) { p.setPen(QPen(QColor(60, 90, 200), 3)); p.drawLine(3, 13, 13, 3); p.setPen(QPen(Qt::black, 1)); p.drawLine(2, 14, 4, 14); });
    auto del = Icon([](QPainter& p) { p.setPen(QPen(QColor(200, 40, 40), 3)); p.drawLine(3, 3, 12, 12); p.drawLine(12, 3, 3, 12); });
    auto refresh = Icon([](QPainter& p) {
        p.setPen(QPen(QColor(40, 130, 60), 2)); p.drawArc(2, 2, 12, 12, 30 * 16, 300 * 16); p.drawLine(13, 2, 13, 6); p.drawLine(13, 6, 9, 6); });
    auto filter = Icon([](QPainter& p) {
        p.setBrush(QColor(230, 180, 40)); p.setPen(QColor(150, 100, 20));
        p.drawPolygon(QPolygon({QPoint(1, 2), QPoint(14, 2), QPoint(9, 8), QPoint(9, 14), QPoint(6, 12), QPoint(6, 8)})); });
    auto unfilter = Icon([&](QPainter& p) {
        p.drawImage(0, 0, filter); p.setPen(QPen(QColor(200, 40, 40), 2)); p.drawLine(2, 14, 14, 2); });
    auto history = Icon([](QPainter& p) {
        p.setBrush(Qt::white); p.setPen(QColor(60, 60, 60)); p.drawEllipse(1, 1, 13, 13); p.drawLine(8, 8, 8, 4); p.drawLine(8, 8, 11, 9); });

    const QList<std::pair<QString, QImage>> pictures{
        {"MAIN_MENU_PIC_GRIDWINDOW", grid},        {"MAIN_MENU_PIC_MASTERDETAILWINDOW", md},
        {"MAIN_MENU_PIC_CHARTWINDOW", chart},      {"MAIN_MENU_PIC_CUBEWINDOW", cube},
        {"MAIN_MENU_PIC_PLANWINDOW", plan},        {"MAIN_MENU_PIC_QUIT", quit},
        {"MAIN_MENU_PIC_HELP", help},              {"MAIN_MENU_PIC_ABOUT", about},
        {"MAIN_MENU_PIC_CALLDATERANGE", calendar}, {"MAIN_MENU_PIC_INTERFACESET", gear},
        {"RESERVED_TOOL_BAR_DATE_DLG", calendar},  {"RESERVED_TOOL_BAR_INTERFACE_DLG", gear},
        {"RESERVED_TOOL_BAR_ADMIN_WND", admin},     {"RESERVED_TOOL_BAR_INTEFACE_USER", user},
        {"ADD", plus}, {"EDIT", pen}, {"DELETE", del}, {"REFRESH", refresh}, {"FILTER", filter},
        {"UNFILTER", unfilter}, {"HISTORY", history}};
    for (const auto& [name, img] : pictures)
        bin.AddPicture(name, img);
    bin.SaveToFile(argv[1]);

    // The background of the main window: a quiet emblem in the middle.
    QImage bg(360, 200, QImage::Format_RGB32);
    bg.fill(QColor(212, 208, 200));
    QPainter p(&bg);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 185, 176));
    p.drawRoundedRect(20, 30, 320, 140, 18, 18);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(120, 115, 108));
    p.drawText(QRect(20, 45, 320, 60), Qt::AlignCenter, QStringLiteral("Канцтовары"));
    f.setPixelSize(16);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(20, 105, 320, 40), Qt::AlignCenter, QStringLiteral("учёт заказов · ULVO Platform"));
    p.end();
    bg.save(argv[2], "BMP");

    // The login picture (LOGO_FILENAME): the emblem on the picture area, 380 x 150.
    QImage logo(380, 150, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter l(&logo);
    l.setRenderHint(QPainter::Antialiasing);
    l.setPen(Qt::NoPen);
    l.setBrush(QColor(60, 90, 160));
    l.drawRoundedRect(16, 20, 110, 110, 16, 16);
    l.setBrush(QColor(250, 200, 80));
    l.drawRect(40, 44, 62, 8);
    l.drawRect(40, 64, 62, 8);
    l.drawRect(40, 84, 40, 8);
    f.setPixelSize(30);
    f.setBold(true);
    l.setFont(f);
    l.setPen(QColor(60, 90, 160));
    l.drawText(QRect(140, 32, 230, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Канцтовары"));
    f.setPixelSize(15);
    f.setBold(false);
    l.setFont(f);
    l.setPen(QColor(90, 90, 90));
    l.drawText(QRect(140, 80, 230, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("учёт заказов"));
    l.end();
    if (argc > 3)
        logo.save(argv[3], "BMP");
    return 0;
}

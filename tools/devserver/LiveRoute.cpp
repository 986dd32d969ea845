// The map web server's live camera pictures: "/live/?c=N" answers a JPEG picture for any camera
// number N (digits only), drawn with the number and the time so that two pictures in a row differ.
// Anything else under "/live/" is 404.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Routes.h"
#include "citykit/JpegEncoder.h"
#include "platform/graphics/Canvas.h"

namespace {

bool cameraNumber(const std::string& query, std::string* number) {
  if (query.rfind("c=", 0) != 0 || query.size() == 2 || query.size() > 2 + 9) return false;
  for (size_t i = 2; i < query.size(); ++i)
    if (query[i] < '0' || query[i] > '9') return false;
  *number = query.substr(2);
  return true;
}

citykit::HttpHandler makeLiveRoute(const devserver::Options&) {
  return [](const citykit::HttpRequest& req) {
    std::string number;
    if (req.path != "/live/" || !cameraNumber(req.query, &number)) return citykit::HttpReply::text(404, "not found\n");
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char when[32];
    std::snprintf(when, sizeof when, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);

    platform::Canvas canvas(320, 240);
    canvas.clear({0.25, 0.28, 0.3, 1});
    // A road seen from above a crossing, for something that looks like a camera's view.
    canvas.fillRect(0, 150, 320, 50, {0.45, 0.45, 0.47, 1});
    for (int x = 10; x < 320; x += 40) canvas.fillRect(x, 173, 20, 4, {0.95, 0.95, 0.9, 1});
    platform::Font big;
    big.size = 28;
    big.bold = true;
    platform::Font small;
    small.size = 20;
    canvas.drawText("Камера " + number, 0, 30, 320, 40, big, {1, 1, 1, 1}, platform::TextAlignment::Center);
    canvas.drawText(when, 0, 80, 320, 30, small, {1, 0.9, 0.3, 1}, platform::TextAlignment::Center);
    citykit::HttpReply reply;
    reply.headers = {{"Content-Type", "image/jpeg"}, {"Cache-Control", "no-store"}};
    reply.body = citykit::encodeJpeg(canvas.toImage(), 85);
    return reply;
  };
}

}  // namespace

REGISTER_ROUTE("/live/", makeLiveRoute);

/*
 * Turns a transfer failure's kind into a Russian sentence for the user, and an HTTP status into a
 * short lower-case Russian phrase.
 */
#include "platform/net/URLErrorText.h"

namespace platform {

std::string localizedDescription(const URLError& error) {
  switch (error.kind) {
    case URLError::Unsupported: return "Неподдерживаемый адрес.";
    case URLError::TimedOut: return "Время ожидания ответа от сервера истекло.";
    case URLError::CannotConnect: return "Не удалось подключиться к серверу.";
    case URLError::ConnectionLost: return "Соединение с сервером было прервано.";
    case URLError::Security: return "Не удалось установить защищенное соединение с сервером.";
    // Other leaves the switch, as any kind outside the enumeration would, and takes the general
    // network-error text below.
    case URLError::Other: break;
  }
  return "Ошибка сети.";
}

std::string localizedStringForStatusCode(long status) {
  switch (status) {
    case 400: return "неверный запрос";
    case 401: return "не авторизован";
    case 403: return "запрещено";
    case 404: return "не найдено";
    case 405: return "метод не разрешен";
    case 408: return "время ожидания запроса истекло";
    case 413: return "запрос слишком велик";
    case 500: return "внутренняя ошибка сервера";
    case 501: return "не реализовано";
    case 502: return "неверный шлюз";
    case 503: return "служба недоступна";
    case 504: return "время ожидания шлюза истекло";
    default: break;
  }
  // Codes without their own text are judged by range, highest first: 418 reads as a client error,
  // 302 as a redirect, and anything below 300, 0 and 1xx included, as success.
  if (status >= 500) return "ошибка сервера";
  if (status >= 400) return "ошибка клиента";
  if (status >= 300) return "перенаправление";
  return "успех";
}

}  // namespace platform

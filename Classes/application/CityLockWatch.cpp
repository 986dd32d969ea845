/*
 * Reports, once per watch, that this action met a held city file.
 */
#include "application/CityLockWatch.h"

#include "application/Application.h"

bool CityLockWatch::Refused() {
  if (!watch_.refused()) return false;
  if (!told_) Application::TellCityBeingWritten();
  told_ = true;
  return true;
}

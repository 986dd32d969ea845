#pragma once
// The city catalogue: the city list, downloads and updates.

class CityController {
 public:
  CityController();
  ~CityController();
};

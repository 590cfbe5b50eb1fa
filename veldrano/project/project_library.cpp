// Anchor of the veldrano_project library; its sources are listed in model.cmake and device.cmake.

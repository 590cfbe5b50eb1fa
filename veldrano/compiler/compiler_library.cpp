// Anchor of the veldrano_compiler library; its sources are added by the sub-folders.

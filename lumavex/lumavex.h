#pragma once

// Everything that an application needs.

#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVMetadataKeys.h>
#include <lumavex/core/LVSubtitleAttributes.h>
#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/LVMetadataItem.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/render/LVImageConsumer.h>

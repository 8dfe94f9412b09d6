#pragma once

// Everything that an application needs.

#include <lumavex/RenderingViews/LVMovieLayer.h>
#include <lumavex/backends/legacy/LVMedia.h>
#include <lumavex/core/ImageConversions.h>
#include <lumavex/core/LVAudioCompressionOptions.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVFormatDescription.h>
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVMetadataKeys.h>
#include <lumavex/core/LVSampleBuffer.h>
#include <lumavex/core/LVTimeRange.h>
#include <lumavex/core/LVVideoCompressionOptions.h>
#include <lumavex/core/SMPTETime.h>
#include <lumavex/hud/LVHUDTimeFormatter.h>
#include <lumavex/hud/LVUI.h>
#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/LVMetadataItem.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/base/ZKUndoManager.h>
#include <lumavex/platform/graphics/ImageFile.h>
#include <lumavex/platform/graphics/ZKAffineTransform.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKPasteboard.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/render/LVImageConsumer.h>

// The host's audio reader and archive reader and writer wrapped for the plug-in; see ara_host_readers.h.
// Each wrapper holds the host interface of its document controller and the host's own reference, and
// answers failure when the host gave no such interface.
#include "ara_host_readers.h"

#include "ara_document_controller.h"

namespace ARA::PlugIn {

HostAudioReader::HostAudioReader(const AudioSource* audioSource, bool use64BitSamples)
    : access_(audioSource->getDocument()->getDocumentController()->getHostInstance().audioAccess), reader_(0) {
    if (access_ != nullptr) {
        reader_ = access_->createAudioReaderForSource(audioSource->getHostRef(), use64BitSamples);
    }
}

HostAudioReader::~HostAudioReader() {
    if (access_ != nullptr && reader_ != 0) {
        access_->destroyAudioReader(reader_);
    }
}

bool HostAudioReader::readAudioSamples(SamplePosition position, SampleCount count, void* const buffers[]) const {
    if (access_ == nullptr || reader_ == 0) {
        return false;
    }
    return access_->readAudioSamples(reader_, position, count, buffers);
}

HostArchiveReader::HostArchiveReader(DocumentController* controller, HostRef archiveReader)
    : archiving_(controller->getHostInstance().archiving), reader_(archiveReader) {}

bool HostArchiveReader::readBytesFromArchive(size_t position, size_t length, uint8_t* buffer) const {
    return archiving_ != nullptr && archiving_->readBytesFromArchive(reader_, position, length, buffer);
}

void HostArchiveReader::notifyDocumentUnarchivingProgress(float fraction) const {
    if (archiving_ != nullptr) {
        archiving_->notifyDocumentUnarchivingProgress(fraction);
    }
}

HostArchiveWriter::HostArchiveWriter(DocumentController* controller, HostRef archiveWriter)
    : archiving_(controller->getHostInstance().archiving), writer_(archiveWriter) {}

bool HostArchiveWriter::writeBytesToArchive(size_t position, size_t length, const uint8_t* buffer) const {
    return archiving_ != nullptr && archiving_->writeBytesToArchive(writer_, position, length, buffer);
}

void HostArchiveWriter::notifyDocumentArchivingProgress(float fraction) const {
    if (archiving_ != nullptr) {
        archiving_->notifyDocumentArchivingProgress(fraction);
    }
}

}  // namespace ARA::PlugIn

// Reads a byte buffer with a sequence of operations chosen by the input itself: the first bytes pick
// the operations, the rest is the buffer. Every read must either return or throw the buffer's errors.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Config/IO/ByteBuffer.h"
#include "Engine/Core/Exception.h"

// Splits the input into operation bytes and buffer contents, then applies the operations in turn
// to one buffer, so each starts from the indices and contents the earlier ones left. Engine
// exceptions count as a valid outcome; any other exception escapes to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // Between 1 and 16 operations, but no more than the bytes that follow: a first byte of 20 asks
    // for 5, and an input of 4 bytes allows 3. A single byte gives no operations and an empty
    // buffer.
    const std::size_t opCount = std::min<std::size_t>(data[0] % 16 + 1, size - 1);
    const std::uint8_t* ops = data + 1;
    QEL::Config::IO::ByteBuffer buffer(std::vector<std::uint8_t>(data + 1 + opCount, data + size));
    for (std::size_t i = 0; i < opCount; ++i) {
        // Caught per operation, so a refused read does not end the sequence and later operations
        // meet the buffer as the failure left it.
        try {
            // The remainder picks the operation and the quotient serves as a small argument: 55 is
            // 2 * 24 + 7, which reads 2 bytes.
            switch (ops[i] % 24) {
            case 0:
                (void)buffer.ReadBool();
                break;
            case 1:
                (void)buffer.ReadShort();
                break;
            case 2:
                (void)buffer.ReadInt();
                break;
            case 3:
                (void)buffer.ReadLong();
                break;
            case 4:
                (void)buffer.ReadDouble();
                break;
            case 5:
                (void)buffer.ReadUTF();
                break;
            case 6:
                (void)buffer.ReadUTF(ops[i] / 24);
                break;
            case 7:
                (void)buffer.ReadBytes(ops[i] / 24);
                break;
            case 8:
                (void)buffer.ReadVector3();
                break;
            case 9:
                (void)buffer.ReadVector3Int();
                break;
            case 10:
                (void)buffer.ReadListUTF();
                break;
            case 11:
                (void)buffer.ReadListFloat();
                break;
            case 12:
                (void)buffer.ReadListDouble();
                break;
            case 13:
                (void)buffer.ReadListInt();
                break;
            case 14:
                (void)buffer.ReadListLong();
                break;
            case 15:
                (void)buffer.ReadListVector2();
                break;
            case 16:
                (void)buffer.ReadListVector2Int();
                break;
            case 17:
                (void)buffer.ReadListVector3Int();
                break;
            case 18:
                buffer.DiscardReadBytes();
                break;
            case 19:
                // Moves the reader by -109 to 107, so targets before the start and past the end
                // are both tried.
                buffer.ReaderIndex(buffer.ReaderIndex() + ops[i] - 128);
                break;
            case 20:
                // Pulls the writer back by 0 to 9 bytes.
                buffer.WriterIndex(buffer.WriterIndex() - ops[i] / 24);
                break;
            case 21:
                buffer.WriteUTF("写入", ops[i] / 24);
                break;
            case 22:
                buffer.WriteInt(-1);
                break;
            default: {
                // Works on a copy, so the buffer's own bytes stay as they were for the next
                // operation.
                std::vector<std::uint8_t> copy(buffer.Buf());
                QEL::Config::IO::ByteBuffer::ReverseOrder(copy, ops[i] / 24, ops[i] % 7);
                break;
            }
            }
        } catch (const Corvel::Exception&) {
        }
    }
    return 0;
}

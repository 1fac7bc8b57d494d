// Joined in front of quibelo-replay.js (--pre-js). Node opens /dev/null on
// a standard descriptor its caller closed, before any script runs, so the
// program would read nothing and write into nothing where the native tool
// says "Bad file descriptor". The launcher sees the closed ones and names
// them in QUIBELO_CLOSED_FDS; each is made to fail as the native tool's
// held descriptor fails: opened the wrong way round, so that reading it or
// writing it is EBADF.
Module['onRuntimeInitialized'] = function () {
  var closed = (process.env['QUIBELO_CLOSED_FDS'] || '').split(' ');
  for (var i = 0; i < closed.length; ++i) {
    var fd = closed[i] === '' ? -1 : Number(closed[i]);
    var stream = fd >= 0 && fd <= 2 ? FS.streams[fd] : null;
    if (!stream) continue;
    // Through the file system's own checks (stream_ops set), which refuse
    // a read of a write-only stream and a write of a read-only one.
    stream.stream_ops = {};
    stream.flags = fd === 0 ? 1 /* O_WRONLY */ : 0 /* O_RDONLY */;
  }
};

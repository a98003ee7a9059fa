// Before main: the data folder (save, settings, analytics) is the browser's persistent storage,
// IndexedDB through IDBFS, read into memory before the game looks for its save.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('magbots-storage');
  FS.syncfs(true, function (error) {
    if (error) err('reading the browser storage failed: ' + error);
    removeRunDependency('magbots-storage');
  });
});

// The page around the game: the canvas, the save folder in IndexedDB, the loading state.
'use strict';
// A page served by the game server itself (its server.json says so) plays with that server,
// on the page's own origin; anywhere else the game connects where its settings say. Asked
// at once, so the answer is in long before the game starts.
var fivefoldServer = fetch('server.json', { cache: 'no-store' })
  .then(function (response) { return response.ok ? response.json() : null; })
  .catch(function () { return null; });
var Module = {
  canvas: document.getElementById('canvas'),
  // The game's settings and folders, as the desktop takes them from the environment.
  preRun: [function () {
    ENV.FIVEFOLD_ASSETS_DIR = '/data';
    ENV.FIVEFOLD_DATA_DIR = '/save';
    if (window.fivefoldLogLevel) {
      ENV.FIVEFOLD_LOG_LEVEL = window.fivefoldLogLevel;
    }
    // A host that never answers delays the start by 3 s at most (counted from here, once the
    // game's own files are in), then the game connects as its settings say.
    addRunDependency('fivefold-server');
    var late = new Promise(function (resolve) { setTimeout(resolve, 3000, null); });
    Promise.race([fivefoldServer, late]).then(function (server) {
      if (server && server.webSocket === 'same-origin') {
        ENV.FIVEFOLD_SERVER_HOST = location.hostname;
        ENV.FIVEFOLD_SERVER_PORT = location.port || '443';
      }
      removeRunDependency('fivefold-server');
    });
    // The save folder lives in IndexedDB: loaded before the game starts, flushed by the
    // game after every write. A store that cannot be read starts the game fresh.
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    addRunDependency('fivefold-saves');
    FS.syncfs(true, function (error) {
      if (error) {
        console.error('[Store] cannot read the saves from IndexedDB; starting fresh: ' + error);
      }
      removeRunDependency('fivefold-saves');
    });
  }],
  print: function (text) { console.log(text); },
  printErr: function (text) { console.error(text); },
  // The first frame replaces the loading state.
  onRuntimeInitialized: function () {
    requestAnimationFrame(function () {
      document.getElementById('loading').classList.add('gone');
    });
  },
};

// A second visit plays with the network off (sw.js); a plain http page other than the
// machine's own cannot have one, and the game plays without it.
if ('serviceWorker' in navigator) {
  addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('[Web] no offline copy: ' + error);
    });
  });
}

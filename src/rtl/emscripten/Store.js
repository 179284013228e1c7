// The page's persistent store of saved files (localStorage, which the browser keeps per site),
// one entry per file: "Melquiz file " and the path, the bytes as characters 0 to 255. When the
// program starts, every stored file is put back into its file system.
var MelquizStore = {
  prefix: 'Melquiz file ',
  storage() {
    return window.localStorage; // throws where the browser denies storage
  },
  put(path, bytes, full, denied) {
    let text = '';
    for (let at = 0; at < bytes.length; at += 4096)
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 4096));
    try {
      this.storage().setItem(this.prefix + path, text);
      return 0;
    } catch (error) {
      return error && error.name === 'QuotaExceededError' ? full : denied;
    }
  },
  get(path) {
    const text = this.storage().getItem(this.prefix + path);
    return Uint8Array.from(text, (c) => c.charCodeAt(0));
  },
  size(path) {
    try {
      const text = this.storage().getItem(this.prefix + path);
      return text === null ? -1 : text.length;
    } catch (error) {
      return -1;
    }
  },
  remove(path) {
    try {
      this.storage().removeItem(this.prefix + path);
    } catch (error) {
    }
  },
  // Tells the page: 'melquiz-saved' after a save, 'melquiz-kept' for a file found at start.
  tell(type, detail) {
    if (typeof document !== 'undefined')
      document.dispatchEvent(new CustomEvent(type, {detail}));
  },
  saved(name, bytes) {
    this.tell('melquiz-saved', {name, bytes});
  },
  restore() {
    let storage;
    try {
      storage = this.storage();
    } catch (error) {
      return; // nothing can have been kept
    }
    for (let index = 0; index < storage.length; ++index) {
      const key = storage.key(index);
      if (!key.startsWith(this.prefix)) continue;
      const path = key.slice(this.prefix.length);
      const folder = path.slice(0, path.lastIndexOf('/'));
      try {
        if (folder) FS.mkdirTree(folder);
        const bytes = this.get(path);
        FS.writeFile(path, bytes);
        this.tell('melquiz-kept', {path, bytes});
      } catch (error) {
        console.warn('Melquiz: could not restore ' + path + ': ' + error);
      }
    }
  },
};
Module.preRun = [].concat(Module.preRun || [], [() => MelquizStore.restore()]);

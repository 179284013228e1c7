// The page's side of the web backend: the window and its controls as DOM elements, the boxes,
// the live region, and the queue through which the browser's events reach the program's loop.
// A listener never enters the program (it may be suspended in its loop or a box): it queues what
// happened, keeps the browser from acting on it where the program must act first, and wakes the
// loop, which runs in the promise's reaction right after the listener returns.
var MelquizWeb = {
  elements: [null], // by id; 0 is none
  queue: [],        // events for the loop: {type, id, code, text}
  wake: null,       // resolves the loop's wait
  box: null,        // the modal box up, if any
  Key: 1, Click: 2, Close: 3, Activate: 4,
  active: null,     // the window with the keyboard, if any

  add(element) {
    this.elements.push(element);
    element.dataset.melquizId = String(this.elements.length - 1);
    return this.elements.length - 1;
  },
  post(event) {
    this.queue.push(event);
    if (this.wake) {
      const wake = this.wake;
      this.wake = null;
      wake();
    }
  },
  waitForEvent() {
    return this.queue.length ? Promise.resolve() : new Promise((resolve) => { this.wake = resolve; });
  },
  take() {
    return this.queue.shift() || null;
  },
  // The look of the windows and boxes, as on Windows, put into the page with the first window.
  style: [
    '/* The window as on Windows: outer rectangle as set, a 4-pixel frame and a title bar. */',
    '.melquiz-form { position: absolute; box-sizing: border-box; border: 4px solid ButtonFace;',
    'outline: 1px solid #404040; outline-offset: -1px; background: ButtonFace; color: WindowText; }',
    '.melquiz-form[hidden] { display: none; }',
    '.melquiz-titlebar { height: 18px; margin-bottom: 1px; background: #0a246a; color: #fff;',
    'display: flex; align-items: center; font-weight: bold; padding-left: 3px; }',
    '.melquiz-caption { flex: 1; white-space: pre; overflow: hidden; }',
    '.melquiz-close { width: 16px; height: 14px; margin-right: 2px; padding: 0; font: 9px sans-serif;',
    'line-height: 12px; }',
    '.melquiz-client { position: absolute; left: 0; top: 19px; right: 0; bottom: 0; background: ButtonFace; }',
    '.melquiz-client > * { position: absolute; box-sizing: border-box; margin: 0; font: inherit; }',
    '.melquiz-label { white-space: pre; width: auto !important; height: auto !important; }',
    '.melquiz-label.melquiz-disabled { color: GrayText; }',
    '.melquiz-edit { padding: 1px 2px; border: 2px inset ButtonFace; background: Window; color: WindowText; }',
    '.melquiz-edit:disabled { background: ButtonFace; color: GrayText; }',
    '.melquiz-button, .melquiz-ok, .melquiz-close { padding: 0; background: ButtonFace; color: ButtonText;',
    'border: 1px solid; border-color: #fff #404040 #404040 #fff; box-shadow: inset -1px -1px #808080; }',
    '.melquiz-button:disabled, .melquiz-ok:disabled { color: GrayText; }',
    '.melquiz-button:focus-visible, .melquiz-ok:focus-visible { outline: 1px dotted; outline-offset: -4px; }',
    '.melquiz-overlay { position: fixed; inset: 0; }',
    '.melquiz-box { min-width: 120px; max-width: 500px; padding-bottom: 12px; }',
    '.melquiz-boxbody { display: flex; align-items: center; gap: 12px; margin: 16px 16px 12px; }',
    '.melquiz-boxtext { margin: 0; white-space: pre-wrap; }',
    '.melquiz-erroricon { flex: none; width: 32px; height: 32px; border-radius: 50%; background: #c00;',
    'color: #fff; font: bold 18px/32px sans-serif; text-align: center; }',
    '.melquiz-ok { display: block; width: 75px; height: 23px; margin: 0 auto; }',
    '.melquiz-offscreen { position: absolute; left: -10000px; width: 1px; height: 1px; overflow: hidden; }',
  ],
  desktop() {
    let desktop = document.getElementById('melquiz-desktop');
    if (!desktop) {
      desktop = document.createElement('div');
      desktop.id = 'melquiz-desktop';
      const style = document.createElement('style');
      style.textContent = this.style.join('\n');
      document.head.appendChild(style);
      document.body.appendChild(desktop);
    }
    return desktop;
  },

  // An element of the page: its tag, class and text.
  element(tag, className, text) {
    const element = document.createElement(tag);
    element.className = className;
    if (text !== undefined) element.textContent = text;
    return element;
  },
  // A title bar with its caption, which names the window for screen readers.
  titleBar(text, id) {
    const bar = this.element('div', 'melquiz-titlebar');
    const caption = this.element('span', 'melquiz-caption', text);
    caption.id = id;
    bar.append(caption);
    return {bar, caption};
  },
  // A window: a frame with its title bar and close box around the client area.
  makeForm(name) {
    const form = this.element('section', 'melquiz-form');
    form.hidden = true;
    const {bar, caption} = this.titleBar(name, 'melquiz-caption-' + name);
    const close = document.createElement('button');
    close.className = 'melquiz-close';
    close.type = 'button';
    close.tabIndex = -1; // the title bar is the mouse's, as on the desktop
    close.setAttribute('aria-label', 'Close');
    close.textContent = '\u2715';
    bar.append(close);
    const client = document.createElement('div');
    client.className = 'melquiz-client';
    form.append(bar, client);
    form.setAttribute('role', 'region');
    form.setAttribute('aria-labelledby', caption.id);
    form.melquiz = {caption, client, tabOrder: []};
    const id = this.add(form);
    close.addEventListener('click', () => {
      if (this.onClose) this.onClose();
      this.post({type: this.Close, id});
    });
    form.addEventListener('keydown', (event) => this.formKey(form, event));
    // A window activated by the focus going into it (a click, Tab from elsewhere) says so.
    form.addEventListener('focusin', () => this.activate(form, true));
    this.desktop().appendChild(form);
    return id;
  },
  setBounds(id, left, top, width, height) {
    const style = this.elements[id].style;
    style.left = left + 'px';
    style.top = top + 'px';
    style.width = width + 'px';
    style.height = height + 'px';
  },
  setFont(id, family, points) {
    const style = this.elements[id].style;
    // Points at 96 pixels per inch; a face the browser lacks falls back to its sans-serif.
    style.fontFamily = family ? '"' + family.replace(/["\\]/g, '') + '", sans-serif' : '';
    style.fontSize = points ? Math.round(points * 96 / 72) + 'px' : '';
    style.lineHeight = points ? Math.round(points * 96 / 72 * 1.2) + 'px' : '';
  },
  setCaption(id, text) {
    this.elements[id].melquiz.caption.textContent = text;
  },
  setTabOrder(id, ids) {
    this.elements[id].melquiz.tabOrder = ids.map((each) => this.elements[each]);
  },
  // The next control in tab order that takes the focus, after `from` (or the first).
  nextInTabOrder(form, from, backwards) {
    const order = form.melquiz.tabOrder;
    const count = order.length;
    const at = order.indexOf(from);
    for (let step = 1; step <= count; ++step) {
      let index = at < 0 ? (backwards ? count - step : step - 1)
                         : (at + (backwards ? -step : step)) % count;
      if (index < 0) index += count;
      if (!order[index].disabled) return order[index];
    }
    return null;
  },
  // The window given the keyboard; `tell` posts its activation to the loop.
  activate(form, tell) {
    if (this.active === form) return;
    this.active = form;
    if (tell) this.post({type: this.Activate, id: Number(form.dataset.melquizId)});
  },
  isActive(id) {
    return !this.box && this.active === this.elements[id];
  },
  showForm(id, firstId) {
    const form = this.elements[id];
    form.hidden = false;
    this.activate(form, false); // the program hears of it once the focus is given
    if (firstId && !form.contains(document.activeElement)) {
      const first = this.elements[firstId];
      const target = first.disabled ? this.nextInTabOrder(form, first, false) : first;
      if (target) target.focus();
    }
  },
  hideForm(id) {
    this.elements[id].hidden = true;
    if (this.active === this.elements[id]) this.active = null;
  },
  removeElement(id) {
    const element = this.elements[id];
    if (this.active === element) this.active = null;
    if (element) element.remove();
    this.elements[id] = null;
  },
  // Keys for the window as a whole: Tab within it, Alt+letter for a button's accelerator.
  formKey(form, event) {
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey) {
      event.preventDefault();
      const next = this.nextInTabOrder(form, document.activeElement, event.shiftKey);
      if (next) next.focus();
      return;
    }
    if (event.altKey && !event.ctrlKey && /^Key[A-Z]$/.test(event.code)) {
      const letter = event.code.slice(3).toLowerCase();
      for (const button of form.querySelectorAll('button[data-accelerator]')) {
        if (button.dataset.accelerator === letter) {
          event.preventDefault();
          if (!button.disabled) this.post({type: this.Click, id: Number(button.dataset.melquizId)});
          return;
        }
      }
    }
  },

  setControlName(id, name) {
    this.elements[id].dataset.name = name;
  },
  makeControl(formId, kind) {
    const client = this.elements[formId].melquiz.client;
    let element;
    if (kind === 'edit') {
      element = document.createElement('input');
      element.type = 'text';
      element.autocomplete = 'off';
      element.spellcheck = false;
      element.addEventListener('keydown', (event) => this.editKey(element, event));
    } else if (kind === 'button') {
      element = document.createElement('button');
      element.type = 'button';
      // Mouse, Enter and Space: the browser's own click.
      element.addEventListener('click', () => this.post({type: this.Click, id}));
    } else {
      element = document.createElement('div');
    }
    element.className = 'melquiz-' + kind;
    if (kind !== 'edit' && kind !== 'button') element.tabIndex = -1;
    const id = this.add(element);
    client.appendChild(element);
    return id;
  },
  // The 8-bit code a key types into an edit box, or -1 when it types nothing.
  keyCode(event) {
    const ctrl = event.ctrlKey, alt = event.altKey;
    if (event.key === 'Enter') return alt ? -1 : ctrl ? 10 : 13;
    if (alt || event.metaKey) return -1;
    if (event.key === 'Backspace') return 8;
    if (event.key === 'Escape') return 27;
    if (ctrl) return /^Key[A-Z]$/.test(event.code) ? event.code.charCodeAt(3) - 64 : -1;
    if ([...event.key].length !== 1) return -1;
    const code = event.key.codePointAt(0);
    return code < 0x80 ? code : 63; // no single byte in UTF-8: '?'
  },
  editKey(edit, event) {
    if (event.isComposing) return;
    const code = this.keyCode(event);
    if (code < 0) return;
    // The program sees the key before the box acts: the loop inserts it after the handler.
    event.preventDefault();
    this.post({type: this.Key, id: Number(edit.dataset.melquizId), code, text: event.key});
  },
  // What the box does with a typed key once the handler has seen it.
  typeInto(id, event) {
    const edit = this.elements[id];
    if (!edit || edit.disabled) return;
    let start = edit.selectionStart, end = edit.selectionEnd;
    if (event.code === 8) {
      if (start === end) {
        if (start === 0) return;
        // Back over a whole character, a surrogate pair included.
        const before = edit.value.slice(0, start);
        start -= [...before].pop().length;
      }
      edit.setRangeText('', start, end, 'end');
    } else if (event.code >= 0x20 && event.code !== 0x7f) {
      edit.setRangeText(event.text, start, end, 'end');
    }
  },
  setText(id, text) {
    const element = this.elements[id];
    if (element.tagName === 'INPUT') {
      element.value = text;
      element.setSelectionRange(text.length, text.length);
    } else {
      element.textContent = text;
    }
  },
  text(id) {
    return this.elements[id].value;
  },
  // A button's caption: "&" underlines the next letter and makes it the accelerator.
  setButtonCaption(id, caption) {
    const button = this.elements[id];
    button.textContent = '';
    delete button.dataset.accelerator;
    button.removeAttribute('aria-keyshortcuts');
    let plain = '';
    for (let i = 0; i < caption.length; ++i) {
      if (caption[i] === '&' && i + 1 < caption.length) {
        ++i;
        if (caption[i] !== '&' && !('accelerator' in button.dataset)) {
          if (plain) button.append(plain);
          plain = '';
          const underlined = document.createElement('u');
          underlined.textContent = caption[i];
          button.append(underlined);
          button.dataset.accelerator = caption[i].toLowerCase();
          button.setAttribute('aria-keyshortcuts', 'Alt+' + caption[i].toUpperCase());
          continue;
        }
      }
      plain += caption[i];
    }
    if (plain) button.append(plain);
  },
  setEnabled(id, enabled) {
    const element = this.elements[id];
    const hadFocus = document.activeElement === element;
    if (element.tagName === 'DIV') {
      element.classList.toggle('melquiz-disabled', !enabled);
      element.setAttribute('aria-disabled', String(!enabled));
      return;
    }
    element.disabled = !enabled;
    if (!enabled && hadFocus) {
      const form = element.closest('.melquiz-form');
      const next = this.nextInTabOrder(form, element, false);
      if (next) next.focus();
    }
  },
  setName(id, name) {
    const element = this.elements[id];
    if (!name) {
      element.removeAttribute('aria-label');
      if (element.tagName === 'DIV') element.removeAttribute('role');
      return;
    }
    // A label with a name reads as one thing, "Score 40"; a generic element could not be named.
    if (element.tagName === 'DIV') element.setAttribute('role', 'group');
    element.setAttribute('aria-label', name);
  },

  // The modal box: the window behind is inert (no key, no click, out of the accessibility tree)
  // until OK, Enter, Space or Escape closes it; then the focus goes back where it was.
  async showBox(error, caption, text) {
    const forms = [...document.querySelectorAll('.melquiz-form')];
    const focused = document.activeElement;
    const overlay = document.createElement('div');
    overlay.className = 'melquiz-overlay';
    const box = document.createElement('div');
    box.className = 'melquiz-form melquiz-box';
    box.setAttribute('role', error ? 'alertdialog' : 'dialog');
    box.setAttribute('aria-modal', 'true');
    const {bar, caption: title} = this.titleBar(caption, 'melquiz-box-caption');
    const body = document.createElement('div');
    body.className = 'melquiz-boxbody';
    if (error) {
      const icon = document.createElement('span');
      icon.className = 'melquiz-erroricon';
      icon.setAttribute('aria-hidden', 'true');
      icon.textContent = '\u2715';
      body.append(icon);
    }
    const message = document.createElement('p');
    message.className = 'melquiz-boxtext';
    message.id = 'melquiz-box-text';
    message.textContent = text;
    body.append(message);
    const ok = document.createElement('button');
    ok.type = 'button';
    ok.className = 'melquiz-ok';
    ok.textContent = 'OK';
    box.setAttribute('aria-labelledby', title.id);
    box.setAttribute('aria-describedby', message.id);
    box.append(bar, body, ok);
    overlay.append(box);
    for (const form of forms) form.inert = true;
    document.body.appendChild(overlay);
    box.style.left = Math.max(0, Math.round((innerWidth - box.offsetWidth) / 2)) + 'px';
    box.style.top = Math.max(0, Math.round((innerHeight - box.offsetHeight) / 2)) + 'px';
    ok.focus();
    await new Promise((resolve) => {
      // Enter or Space acts on a press that started on OK: the Enter that opened the box is
      // released on OK, and must not close it.
      let pressed = false;
      ok.addEventListener('click', resolve);
      // A click beside the box does nothing, and leaves the focus on OK.
      overlay.addEventListener('mousedown', (event) => {
        if (event.target !== ok) event.preventDefault();
      });
      overlay.addEventListener('keydown', (event) => {
        event.preventDefault();
        if (event.key === 'Escape') resolve();
        else if ((event.key === 'Enter' || event.key === ' ') && event.target === ok) pressed = true;
      });
      overlay.addEventListener('keyup', (event) => {
        event.preventDefault();
        if ((event.key === 'Enter' || event.key === ' ') && pressed) resolve();
      });
      this.box = {element: box, ok, caption, text, error};
      if (this.onBox) this.onBox(this.box);
    });
    this.box = null;
    overlay.remove();
    for (const form of forms) form.inert = false;
    if (focused && document.contains(focused) && !focused.disabled) focused.focus();
  },

  // What the desktop tells a screen reader, told once to an ARIA live region outside the window,
  // which stays when the window goes, so the last words are not cut off at the end.
  liveRegion() {
    let region = document.getElementById('melquiz-live');
    if (!region) {
      region = document.createElement('div');
      region.id = 'melquiz-live';
      region.className = 'melquiz-offscreen';
      region.setAttribute('role', 'status');
      region.setAttribute('aria-live', 'polite');
      region.setAttribute('aria-atomic', 'true');
      document.body.appendChild(region);
    }
    return region;
  },
  tell(message) {
    const region = this.liveRegion();
    // A new text node each time: the same words twice are still two messages.
    region.replaceChildren(document.createTextNode(message));
    this.told = (this.told || []).concat([message]);
  },
  // While the program waits at its end: no key or click reaches the controls, but the close
  // box still works.
  setClientsInert(inert) {
    for (const client of document.querySelectorAll('.melquiz-client')) client.inert = inert;
  },
  ended() {
    document.dispatchEvent(new CustomEvent('melquiz-ended'));
  },
};
if (typeof window !== 'undefined') window.MelquizWeb = MelquizWeb;

// Tervio's document camera for web pages: a small module over the camera service that
// the Tervio program runs on this computer.
//
//   import { Tervio } from 'http://127.0.0.1:17395/v1/tervio.js';
//   const camera = new Tervio();               // or new Tervio({ port: 17395 })
//   const status = await camera.status();      // the user is asked once whether this site may
//   img.src = camera.previewUrl();             // live picture, for an <img>
//   const [picture] = await camera.capture({ format: 'jpeg', inline: true });
//
// Every call returns a promise; a refusal rejects with a TervioError whose code says why:
// "consent" (the user is being asked: try again once they answered), "refused", "busy",
// "no-camera", "unreachable" (the program is not running or the browser withholds access).

export class TervioError extends Error {
  constructor(code, message, status) {
    super(message || code);
    this.name = 'TervioError';
    this.code = code;
    this.status = status;
  }
}

export class Tervio {
  constructor({ port = 17395, host = '127.0.0.1' } = {}) {
    this.base = `http://${host === '::1' ? '[::1]' : host}:${port}`;
    this.previewToken = null;
  }

  async #request(method, path, body) {
    const init = { method, headers: {} };
    // Chromium lets a public page reach the loopback address only when it says so.
    init.targetAddressSpace = 'loopback';
    if (body !== undefined) {
      init.headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    let response;
    try {
      response = await fetch(this.base + path, init);
    } catch (e) {
      throw new TervioError('unreachable', 'The Tervio program cannot be reached, or this site may not use it yet.');
    }
    const type = response.headers.get('Content-Type') || '';
    if (!response.ok) {
      let error = { error: 'failed', message: response.statusText };
      if (type.startsWith('application/json'))
        error = await response.json().catch(() => error);
      throw new TervioError(error.error, error.message, response.status);
    }
    return type.startsWith('application/json') ? response.json() : response.blob();
  }

  // Version, camera and card reader, what this site may do; keeps the preview token.
  async status() {
    const status = await this.#request('GET', '/v1/status');
    this.previewToken = status.previewToken;
    return status;
  }

  // The URL of the live picture for an <img>; call status() first (the token lasts minutes).
  previewUrl({ single = false } = {}) {
    if (!this.previewToken)
      throw new TervioError('no-token', 'Call status() before asking for the preview.');
    const file = single ? 'preview.jpg' : 'preview.mjpg';
    return `${this.base}/v1/${file}?token=${encodeURIComponent(this.previewToken)}`;
  }

  // Takes a photograph. Options: colour ("colour", "grey", "bw"), crop, flatten, bookMode,
  // twoFaces, format ("jpeg", "png"), quality, dpi, inline (the picture as base64 in "data").
  async capture(options = {}) {
    const answer = await this.#request('POST', '/v1/capture', options);
    return answer.pictures;
  }

  picture(id) { return this.#request('GET', `/v1/pictures/${encodeURIComponent(id)}`); }
  deletePicture(id) { return this.#request('DELETE', `/v1/pictures/${encodeURIComponent(id)}`); }
  async text(id) { return (await this.#request('POST', `/v1/pictures/${encodeURIComponent(id)}/text`, {})).text; }
  async barcodes(id) { return (await this.#request('POST', `/v1/pictures/${encodeURIComponent(id)}/barcodes`, {})).barcodes; }
  pdf(ids, { searchable = false } = {}) { return this.#request('POST', '/v1/pdf', { pictures: ids, searchable }); }

  // The user is asked in a window of the program every time; then the card's fields and photo.
  readCard() { return this.#request('POST', '/v1/idcard/read', {}); }

  // Calls onEvent with each event: {event: "camera" | "busy" | "automatic-capture" |
  // "card-reader" | "card", ...}. Returns the WebSocket; close() it to stop.
  events(onEvent) {
    const socket = new WebSocket(this.base.replace('http://', 'ws://') + '/v1/events');
    socket.onmessage = (message) => {
      try { onEvent(JSON.parse(message.data)); } catch (e) { /* not an event */ }
    };
    return socket;
  }
}
